/*
 * Runs a helper program for as long as the object lives and learns its window ids from its
 * standard output. The constructor blocks up to ten seconds for the first line; later windows are
 * announced on further lines, each read by one call.
 */
#pragma once

// A stand-in X application for the workspace tests (tests/helpers/x11_test_client.cpp).

#include <QProcess>
#include <QStringList>
#include <QTest>
#include <memory>
#include <xcb/xcb.h>

class X11Client {
public:
    explicit X11Client(const QStringList &arguments)
    {
        process_.setProgram(QStringLiteral(SORVANEL_TEST_BIN_DIR "/x11_test_client"));
        process_.setArguments(arguments);
        // Keeps error output out of the lines parsed below.
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start();
        const bool ok = QTest::qWaitFor([&] { return process_.canReadLine(); }, 10000);
        // Every early return leaves pid_ at 0, so isReady() stays false.
        if (!ok)
            return;
        const QStringList words = QString::fromUtf8(process_.readLine()).trimmed().split(u' ');
        if (words.value(0) != QStringLiteral("ready"))
            return;
        // "ready 412 70 71" gives pid 412 and windows 70 and 71; ids are read as decimal.
        pid_ = words.value(1).toInt();
        for (const QString &w : words.mid(2))
            windows_.append(w.toUInt());
    }

    ~X11Client()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Stays true after the process exits, unlike isRunning().
    bool isReady() const { return pid_ > 0; }
    qint32 pid() const { return pid_; }
    const QList<xcb_window_t> &windows() const { return windows_; }
    QProcess &process() { return process_; }
    bool isRunning() const { return process_.state() != QProcess::NotRunning; }

    // The id of a window the client maps later ("mapped ID").
    xcb_window_t waitForLaterWindow()
    {
        if (!QTest::qWaitFor([&] { return process_.canReadLine(); }, 10000))
            return 0;
        // The line is used up even when it isn't "mapped", and the id isn't added to windows_.
        const QStringList words = QString::fromUtf8(process_.readLine()).trimmed().split(u' ');
        return words.value(0) == QStringLiteral("mapped") ? words.value(1).toUInt() : 0;
    }

private:
    QProcess process_;
    qint32 pid_ = 0;
    QList<xcb_window_t> windows_;
};
