#include "platform/wayland/compositor_workspace.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace platform {

CompositorWorkspace::CompositorWorkspace(const QStringList &applicationDirs, const QString &ownAppId)
    : launches_(applicationDirs), book_(qint32(QCoreApplication::applicationPid()), ownAppId), notices_(*this)
{
    // The desktop asks the program to save its work before it logs out or powers off.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this,
                [this] { notices_.queue(WorkspaceNotices::Kind::powerOff); });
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
