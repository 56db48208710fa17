/*
 * Hands the finding and starting of applications to the desktop launcher, and turns on the logout
 * notices at construction.
 */
#include "platform/linux/null_workspace.h"

namespace platform {

NullWorkspace::NullWorkspace(QObject *parent) : Workspace(parent)
{
    notices_.tellLogouts();
}

std::optional<QString> NullWorkspace::locate(const QString &bundleID) const
{
    return launcher_.locate(bundleID);
}

bool NullWorkspace::open(const QString &bundleID)
{
    return launcher_.open(bundleID);
}

} // namespace platform
