#pragma once

#include "core/app_identity.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {

// The starts of applications by this program, so that their windows can be told apart from
// the same program started otherwise (a terminal running an allowed text editor). A start is
// known by its process, the processes below it, and its start-up id. Processes are only read
// from /proc, never signalled.
class LaunchedApps {
public:
    struct Launch {
        qint64 pid = 0;
        // The process's start time, so that a later process with a reused number is not
        // taken for it; empty when the process had ended before it was remembered.
        QByteArray started;
        QString startupID;
        AppIdentity identity;
        // A window of this start has shown: it is no longer under way.
        bool shown = false;
    };

    // At most this many starts are remembered; the oldest go first.
    static constexpr int kRemembered = 32;

    void remember(qint64 pid, const QString &startupID, const AppIdentity &identity);
    // The start whose process is `pid` or one of its ancestors. A start whose process has
    // ended matches nothing: its number may be reused.
    Launch *fromProcess(qint64 pid);
    // The start that handed out this start-up id; nothing for an empty one.
    Launch *withStartupID(const QString &startupID);
    // A start of this application whose process still runs and has shown no window yet.
    bool isLaunching(const QString &bundleID) const;

private:
    QList<Launch> launches_;
};

} // namespace platform
