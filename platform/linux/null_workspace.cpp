#include "platform/linux/null_workspace.h"

#include <QGuiApplication>

namespace platform {

NullWorkspace::NullWorkspace(QObject *parent) : Workspace(parent)
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, &Workspace::powerOff, Qt::QueuedConnection);
    }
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
