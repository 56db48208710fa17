#include "platform/wayland/compositor_launches.h"

#include <QFileInfo>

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

} // namespace platform
