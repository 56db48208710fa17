/*
 * Narrows the backend's list of running applications to one bundle ID.
 */
#include "platform/workspace.h"

#include <QCoreApplication>

namespace platform {

qint32 Workspace::currentProcessID() const
{
    return qint32(QCoreApplication::applicationPid());
}

QList<RunningApp> Workspace::runningApplications(const QString &bundleID) const
{
    QList<RunningApp> found;
    // An empty ID would otherwise match every application whose own bundleID is empty.
    if (bundleID.isEmpty())
        return found;
    for (const RunningApp &app : runningApplications()) {
        if (app.bundleID == bundleID)
            found.append(app);
    }
    return found;
}

} // namespace platform
