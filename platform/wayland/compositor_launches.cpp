#include "platform/wayland/compositor_launches.h"

#include "platform/workspace.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace platform {

bool CompositorLaunches::open(const QString &bundleID)
{
    const std::optional<DesktopLauncher::Launch> launch = launcher_.start(bundleID);
    if (!launch)
        return false;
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

void tellLater(Workspace *workspace, CompositorLaunches &launches, const ToplevelBook::Notices &notices)
{
    if (notices.isEmpty())
        return;
    for (const RunningApp &app : notices.launched)
        launches.windowShown(app.bundleID);
    QPointer<Workspace> self(workspace);
    QTimer::singleShot(0, workspace, [self, notices] {
        if (!self)
            return;
        for (const RunningApp &app : notices.launched)
            emit self->applicationLaunched(app);
        for (const RunningApp &app : notices.shown)
            emit self->applicationShown(app);
        for (const RunningApp &app : notices.activated)
            emit self->applicationActivated(app);
    });
}

} // namespace platform
