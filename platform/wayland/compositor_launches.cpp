/*
 * Remembers the pid of each started application by its ID until a window shows, and passes window
 * reports on as queued notices. tellLater() joins the two, ending a start before its launched
 * notice is queued.
 */
#include "platform/wayland/compositor_launches.h"

#include "platform/workspace_notices.h"

#include <QFileInfo>

namespace platform {

bool CompositorLaunches::open(const QString &bundleID)
{
    const std::optional<DesktopLauncher::Launch> launch = launcher_.start(bundleID);
    if (!launch)
        return false;
    // A second start of the same ID replaces the remembered pid.
    launches_.insert(bundleID, launch->pid);
    return true;
}

bool CompositorLaunches::isLaunching(const QString &bundleID, bool windowShown) const
{
    const auto found = launches_.constFind(bundleID);
    if (found == launches_.constEnd() || windowShown)
        return false;
    // The started process still runs (a child of this program: its pid is its own).
    return QFileInfo::exists(QStringLiteral("/proc/") + QString::number(*found));
}

void tellLater(WorkspaceNotices &notices, CompositorLaunches &launches, const toplevelApps::Notices &found)
{
    // Launched goes before activated, so listeners hear of a new application before it becomes the
    // active one.
    for (const RunningApp &app : found.launched) {
        launches.windowShown(app.bundleID);
        notices.queue(WorkspaceNotices::Kind::launched, app);
    }
    for (const RunningApp &app : found.shown)
        notices.queue(WorkspaceNotices::Kind::shown, app);
    for (const RunningApp &app : found.activated)
        notices.queue(WorkspaceNotices::Kind::activated, app);
}

} // namespace platform
