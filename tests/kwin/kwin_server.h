#pragma once

// A headless KWin of the test's own on a session bus of its own, and native Wayland test
// applications on it. Debian's kwin_wayland carries a file capability the container will not
// execute: the test runs a plain copy (named kwin_wayland still: KWin's platform plugin
// checks the name).

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace kwintest {

class KWinServer {
public:
    KWinServer();
    ~KWinServer();
    KWinServer(const KWinServer &) = delete;
    KWinServer &operator=(const KWinServer &) = delete;

    // Starts the bus and KWin and waits, bounded, until KWin serves its scripting interface;
    // with `xwayland`, also until its X server takes clients.
    bool start(bool xwayland = false);
    void stopKWin();
    bool startKWin();
    QString problem() const { return problem_; }
    // What KWin printed so far (the end of it), for a failed test's message.
    QString output();

    // A fresh connection to the test's bus under the given connection name.
    QDBusConnection connect(const QString &name) const;

    std::unique_ptr<QProcess> startClient(const QStringList &arguments) const;
    // What a program on this KWin needs: the Wayland socket, the bus and, with XWayland, the
    // X display and its key.
    QProcessEnvironment environment() const;
    QString x11Display() const { return x11Display_; }

    // Keys pressed and let go one after another on KWin's own keyboard (Linux key codes), as
    // the user types them: they go wherever KWin gives the keyboard.
    bool type(const QList<int> &keys);

private:
    struct Keyboard;
    QTemporaryDir runtime_;
    std::unique_ptr<Keyboard> keyboard_;
    bool xwayland_ = false;
    QString x11Display_;
    QString xauthority_;
    std::unique_ptr<QProcess> bus_;
    std::unique_ptr<QProcess> kwin_;
    QString busAddress_;
    QString problem_;
    QByteArray output_;
};

} // namespace kwintest
