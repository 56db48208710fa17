/*
 * Joins the launches, the window book and the notice queue behind the workspace interface.
 * Backends feed reports in through tell(), which queues notices and ends finished starts.
 */
#include "platform/wayland/compositor_workspace.h"

#include <QCoreApplication>

namespace platform {

CompositorWorkspace::CompositorWorkspace(const QStringList &applicationDirs, const QString &ownAppId)
    : launches_(applicationDirs), book_(qint32(QCoreApplication::applicationPid()), ownAppId), notices_(*this)
{
    notices_.tellLogouts();
}

CompositorWorkspace::~CompositorWorkspace() = default;

std::optional<QString> CompositorWorkspace::locate(const QString &bundleID) const
{
    return launches_.locate(bundleID);
}

bool CompositorWorkspace::open(const QString &bundleID)
{
    return launches_.open(bundleID);
}

bool CompositorWorkspace::isLaunching(const QString &bundleID) const
{
    // The book's windows decide whether one shows, so a start stops counting as soon as the
    // application is listed, even while its process runs.
    return launches_.isLaunching(bundleID, !runningApplications(bundleID).isEmpty());
}

void CompositorWorkspace::tell(const toplevelApps::Notices &found)
{
    tellLater(notices_, launches_, found);
}

void CompositorWorkspace::tell(WorkspaceNotices::Kind kind, const RunningApp &app)
{
    notices_.queue(kind, app);
}

} // namespace platform
