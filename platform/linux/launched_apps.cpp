/*
 * Keeps a short list of started processes and matches a process, a start-up id or an application
 * to one of them. The lookups return pointers into that list, so a pointer must not be kept across
 * the next remember().
 */
#include "platform/linux/launched_apps.h"

#include "platform/linux/process_files.h"

#include <algorithm>

namespace platform {

namespace {

bool stillRuns(const LaunchedApps::Launch &l)
{
    // Without the check for empty, a process gone before it was remembered could match by two
    // empty start times.
    return !l.started.isEmpty() && startTimeOf(l.pid) == l.started;
}

} // namespace

void LaunchedApps::remember(qint64 pid, const QString &startupID, const AppIdentity &identity)
{
    Launch l;
    l.pid = pid;
    l.started = startTimeOf(pid);
    l.startupID = startupID;
    l.identity = identity;
    launches_.append(l);
    while (launches_.size() > kRemembered)
        launches_.removeFirst();
}

LaunchedApps::Launch *LaunchedApps::fromProcess(qint64 pid)
{
    if (launches_.isEmpty())
        return nullptr;
    // Climbs from the process towards its ancestors; the walk ends at pid 1, at a parent of 0 or
    // after 64 steps.
    for (int depth = 0; pid > 1 && depth < 64; ++depth) {
        for (Launch &l : launches_) {
            if (l.pid == pid && stillRuns(l))
                return &l;
        }
        pid = parentOf(pid);
    }
    return nullptr;
}

LaunchedApps::Launch *LaunchedApps::withStartupID(const QString &startupID)
{
    if (startupID.isEmpty())
        return nullptr;
    for (Launch &l : launches_) {
        if (l.startupID == startupID)
            return &l;
    }
    return nullptr;
}

bool LaunchedApps::isLaunching(const QString &bundleID) const
{
    return std::any_of(launches_.cbegin(), launches_.cend(),
                       [&](const Launch &l) { return !l.shown && l.identity.bundleID == bundleID && stillRuns(l); });
}

} // namespace platform
