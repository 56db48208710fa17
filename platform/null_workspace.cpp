/*
 * Picks the session's workspace: X11 when it can be created, otherwise a fallback that passes
 * locate and open to its launcher and turns the session manager's commit request into powerOff.
 */
#include "platform/null_workspace.h"

#include "platform/x11/x11_workspace.h"

#include <QGuiApplication>

namespace platform {

NullWorkspace::NullWorkspace(QObject *parent) : Workspace(parent)
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Queued, so powerOff goes out after the commit handler has returned.
        connect(app, &QGuiApplication::commitDataRequest, this, &Workspace::powerOff,
                Qt::QueuedConnection);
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

std::unique_ptr<Workspace> createWorkspace(QObject *parent)
{
    if (std::unique_ptr<X11Workspace> x11 = X11Workspace::create(parent))
        return x11;
    return std::make_unique<NullWorkspace>(parent);
}

} // namespace platform
