#pragma once

#include "platform/watchdog_agent.h"

#include <QByteArray>
#include <QString>

namespace platform {

// The watchdog on a freedesktop session: an autostart entry that starts the program with
// "--watchdog" at the next login, and the `sorvanel-guard` helper that relaunches it at once
// whenever it stops holding its instance lock. Each install writes a fresh token into the
// entry; a guard whose token is no longer there (entry removed or replaced) retires.
class XdgWatchdogAgent final : public WatchdogAgent {
public:
    struct Config {
        // The program to bring back; it must be an absolute path to an existing file.
        QString programPath;
        // The guard helper; without it only the login entry is written.
        QString guardPath;
        // The program's instance lock file.
        QString lockPath;
        // Empty: $XDG_CONFIG_HOME/autostart (default ~/.config/autostart).
        QString autostartDir;
        // The X display the guard belongs to; empty: $DISPLAY.
        QByteArray display;
        // The program's log, where the guard says that it holds starts back; empty: none.
        QString logPath;
    };

    static constexpr const char *agentFileName = "sorvanel-watchdog.desktop";
    static constexpr const char *tokenKey = "X-Sorvanel-Token";

    // This executable, the guard beside it and the lock file in `dataDir`.
    static Config defaultConfig(const QString &dataDir);

    explicit XdgWatchdogAgent(Config config);

    void install(const QStringList &extraArguments) override;
    void remove() override;
    void setStartFailureNotice(const QString &text) override { startFailureNotice_ = text; }

    QString agentFilePath() const;
    // The guard started by the last install; 0 when none was started.
    qint64 guardProcessID() const { return guardPid_; }

private:
    Config config_;
    QString startFailureNotice_;
    qint64 guardPid_ = 0;
};

} // namespace platform
