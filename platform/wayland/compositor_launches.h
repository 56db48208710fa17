#pragma once

#include "platform/linux/desktop_launcher.h"
#include "platform/toplevel_notices.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// The compositor backends' starts of installed applications: each start is remembered until
// the application's first window shows, so that a start under way counts as running and the
// user is not given a second copy.
class CompositorLaunches {
public:
    explicit CompositorLaunches(const QStringList &applicationDirs) : launcher_(applicationDirs) {}

    DesktopLauncher &launcher() { return launcher_; }
    std::optional<QString> locate(const QString &bundleID) { return launcher_.locate(bundleID); }
    bool open(const QString &bundleID);
    // Whether a start by `open` is still under way: its process runs and, as the caller knows,
    // no window of the application shows yet.
    bool isLaunching(const QString &bundleID, bool windowShown) const;
    // The application's first window showed: its start is over.
    void windowShown(const QString &bundleID) { launches_.remove(bundleID); }

private:
    DesktopLauncher launcher_;
    QHash<QString, qint64> launches_;
};

class WorkspaceNotices;

// Tells what a report of the windows brought: each launched application's start is over at
// once, and the notices go out through `notices`, later, in the order they were found.
void tellLater(WorkspaceNotices &notices, CompositorLaunches &launches, const toplevelApps::Notices &found);

} // namespace platform
