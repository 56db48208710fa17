/*
 * Gathers notices as they are found and emits them as the workspace's signals from the event loop.
 * The first one queued posts a single delivery, and those that follow before it runs share it.
 */
#include "platform/workspace_notices.h"

#include "platform/workspace.h"

#include <QGuiApplication>
#include <QPointer>

namespace platform {

void WorkspaceNotices::queue(Kind kind, const RunningApp &app)
{
    pending_.append({kind, app});
    if (scheduled_)
        return;
    scheduled_ = true;
    // With the workspace as context object, destroying it drops the posted call.
    QMetaObject::invokeMethod(
        &workspace_, [this] { deliver(); }, Qt::QueuedConnection);
}

void WorkspaceNotices::tellLogouts()
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QObject::connect(app, &QGuiApplication::commitDataRequest, &workspace_, [this] { queue(Kind::powerOff); });
}

void WorkspaceNotices::deliver()
{
    // Reset before any signal goes out: a notice queued by a listener then lands in the emptied
    // list and posts a delivery of its own.
    scheduled_ = false;
    const auto pending = std::exchange(pending_, {});
    // A listener may end the workspace, and these notices with it.
    const QPointer<Workspace> guard(&workspace_);
    Workspace &w = workspace_;
    for (const auto &[kind, app] : pending) {
        if (!guard)
            return;
        switch (kind) {
        case Kind::activated: emit w.applicationActivated(app); break;
        case Kind::launched: emit w.applicationLaunched(app); break;
        case Kind::shown: emit w.applicationShown(app); break;
        case Kind::requested: emit w.applicationRequested(app); break;
        case Kind::withdrawn: emit w.applicationWithdrawn(app); break;
        case Kind::keptInSight: emit w.applicationKeptInSight(app); break;
        case Kind::powerOff: emit w.powerOff(); break;
        }
    }
}

} // namespace platform
