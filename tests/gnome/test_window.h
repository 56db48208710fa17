#pragma once

// A stand-in application on the tests' headless shell (tests/helpers/wayland_test_window.cpp),
// with a native Wayland window or one through XWayland.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

class TestWindow {
public:
    TestWindow(const QString &appID, const QString &title, bool xwayland)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), xwayland ? QStringLiteral("xcb") : QStringLiteral("wayland"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral(SORVANEL_TEST_BIN_DIR "/wayland_test_window"), {appID, title});
    }
    ~TestWindow()
    {
        process.write("quit\n");
        if (!process.waitForFinished(3000))
            process.kill();
        process.waitForFinished(3000);
    }
    TestWindow(const TestWindow &) = delete;
    TestWindow &operator=(const TestWindow &) = delete;

    void tell(const QByteArray &order) { process.write(order + '\n'); }
    qint64 pid() const { return process.processId(); }
    // Everything it printed so far ("typed X" for each key that reached one of its windows).
    QByteArray output()
    {
        printed += process.readAllStandardOutput();
        return printed;
    }

    QProcess process;
    QByteArray printed;
};
