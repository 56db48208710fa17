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

    // Starts the bus and KWin and waits, bounded, until KWin serves its scripting interface.
    bool start();
    void stopKWin();
    bool startKWin();
    QString problem() const { return problem_; }

    // A fresh connection to the test's bus under the given connection name.
    QDBusConnection connect(const QString &name) const;
    QString busAddress() const { return busAddress_; }

    std::unique_ptr<QProcess> startClient(const QStringList &arguments) const;

private:
    QProcessEnvironment environment() const;
    QTemporaryDir runtime_;
    std::unique_ptr<QProcess> bus_;
    std::unique_ptr<QProcess> kwin_;
    QString busAddress_;
    QString problem_;
};

} // namespace kwintest
