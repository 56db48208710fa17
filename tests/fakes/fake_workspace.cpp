/*
 * Models running applications as a list keyed by pid, plus the frontmost pid, where 0 means none.
 * Requests such as `hide` or `activate` are recorded first, then change that state at once without
 * sending a notice. Notices come from the simulate methods and `queueFor`, which put a snapshot in
 * a queue that `deliverNotices` empties, called either by the test or by the event loop. An `open`
 * only marks the bundle as launching; adding the application ends that.
 */
#include "tests/fakes/fake_workspace.h"

#include <QMetaObject>

namespace fakes {

FakeWorkspace::FakeWorkspace(QObject *parent) : platform::Workspace(parent) {}

int FakeWorkspace::indexOf(qint32 pid) const
{
    for (int i = 0; i < apps_.size(); ++i) {
        if (apps_[i].pid == pid)
            return i;
    }
    return -1;
}

void FakeWorkspace::addApp(const platform::RunningApp &app)
{
    launching_.remove(app.bundleID);
    const int i = indexOf(app.pid);
    // A known pid is replaced in place, so the list keeps its order and holds one entry per pid
    // added this way.
    if (i >= 0)
        apps_[i] = app;
    else
        apps_.append(app);
}

void FakeWorkspace::removeApp(qint32 pid)
{
    const int i = indexOf(pid);
    if (i >= 0)
        apps_.removeAt(i);
    if (frontmost_ == pid)
        frontmost_ = 0;
}

void FakeWorkspace::setApps(const QList<platform::RunningApp> &apps)
{
    apps_ = apps;
    for (const platform::RunningApp &app : apps)
        launching_.remove(app.bundleID);
    // The new list may lack the frontmost application, and the frontmost pid must name a listed
    // one or be 0.
    if (indexOf(frontmost_) < 0)
        frontmost_ = 0;
}

void FakeWorkspace::setFrontmost(qint32 pid)
{
    // An unknown pid clears the frontmost application instead of keeping the previous one.
    frontmost_ = indexOf(pid) >= 0 ? pid : 0;
}

void FakeWorkspace::setInstalled(const QString &bundleID, const QString &path)
{
    installed_.insert(bundleID, path);
}

void FakeWorkspace::setQuitsOnTerminate(qint32 pid, bool quits)
{
    if (quits)
        quitsOnTerminate_.insert(pid);
    else
        quitsOnTerminate_.remove(pid);
}

std::optional<platform::RunningApp> FakeWorkspace::app(qint32 pid) const
{
    const int i = indexOf(pid);
    if (i < 0)
        return std::nullopt;
    return apps_[i];
}

void FakeWorkspace::simulateActivation(qint32 pid)
{
    const int i = indexOf(pid);
    if (i < 0)
        return;
    frontmost_ = pid;
    apps_[i].isHidden = false;
    // Queued after the changes, so the notice carries the application as already shown. It is a
    // copy: later changes or a removal do not alter what is delivered.
    queue({NoticeKind::activated, apps_[i]});
}

void FakeWorkspace::simulateLaunch(const platform::RunningApp &app)
{
    addApp(app);
    queue({NoticeKind::launched, app});
}

void FakeWorkspace::simulateShown(qint32 pid)
{
    const int i = indexOf(pid);
    if (i < 0)
        return;
    apps_[i].isHidden = false;
    queue({NoticeKind::shown, apps_[i]});
}

void FakeWorkspace::queueFor(qint32 pid, NoticeKind kind)
{
    // A pid that is not listed queues nothing, so a notice about an application that quits has to
    // be queued before its removal.
    const int i = indexOf(pid);
    if (i >= 0)
        queue({kind, apps_[i]});
}

void FakeWorkspace::simulatePowerOff()
{
    queue({NoticeKind::powerOff, {}});
}

void FakeWorkspace::queue(Notice notice)
{
    pending_.append(std::move(notice));
    // Delivery through the event loop as well, for tests that just spin it.
    QMetaObject::invokeMethod(
        this, [this] { deliverNotices(); }, Qt::QueuedConnection);
}

int FakeWorkspace::deliverNotices()
{
    int delivered = 0;
    while (!pending_.isEmpty()) {
        // Taken out before the signal, so a slot that calls `deliverNotices` again does not repeat
        // it. Notices queued by a slot go out in this same loop and are counted.
        const Notice notice = pending_.takeFirst();
        ++delivered;
        switch (notice.kind) {
        case NoticeKind::activated: emit applicationActivated(notice.app); break;
        case NoticeKind::launched: emit applicationLaunched(notice.app); break;
        case NoticeKind::shown: emit applicationShown(notice.app); break;
        case NoticeKind::requested: emit applicationRequested(notice.app); break;
        case NoticeKind::withdrawn: emit applicationWithdrawn(notice.app); break;
        case NoticeKind::keptInSight: emit applicationKeptInSight(notice.app); break;
        case NoticeKind::powerOff: emit powerOff(); break;
        }
    }
    return delivered;
}

QList<FakeWorkspace::Request> FakeWorkspace::requests(RequestKind kind) const
{
    QList<Request> found;
    for (const Request &r : requests_) {
        if (r.kind == kind)
            found.append(r);
    }
    return found;
}

std::optional<platform::RunningApp> FakeWorkspace::frontmostApplication() const
{
    if (frontmost_ == 0)
        return std::nullopt;
    return app(frontmost_);
}

bool FakeWorkspace::hide(const platform::RunningApp &app)
{
    // Recorded before the lookup, so a request for an application that is gone still shows in
    // `requests`.
    requests_.append({RequestKind::hide, app.pid, app.bundleID});
    const int i = indexOf(app.pid);
    if (i < 0)
        return false;
    apps_[i].isHidden = true;
    // Hiding the frontmost application leaves none in front; no other takes its place.
    if (frontmost_ == app.pid)
        frontmost_ = 0;
    return true;
}

bool FakeWorkspace::unhide(const platform::RunningApp &app)
{
    requests_.append({RequestKind::unhide, app.pid, app.bundleID});
    const int i = indexOf(app.pid);
    if (i < 0)
        return false;
    apps_[i].isHidden = false;
    return true;
}

bool FakeWorkspace::terminate(const platform::RunningApp &app)
{
    requests_.append({RequestKind::terminate, app.pid, app.bundleID});
    if (indexOf(app.pid) < 0)
        return false;
    // Without this setting the application stays listed although the answer is true, like one that
    // ignores the request to quit.
    if (quitsOnTerminate_.contains(app.pid))
        removeApp(app.pid);
    return true;
}

bool FakeWorkspace::activate(const platform::RunningApp &app)
{
    requests_.append({RequestKind::activate, app.pid, app.bundleID});
    const int i = indexOf(app.pid);
    if (i < 0)
        return false;
    apps_[i].isHidden = false;
    frontmost_ = app.pid;
    return true;
}

std::optional<QString> FakeWorkspace::locate(const QString &bundleID) const
{
    const auto it = installed_.constFind(bundleID);
    if (it == installed_.constEnd())
        return std::nullopt;
    return *it;
}

bool FakeWorkspace::open(const QString &bundleID)
{
    // No process exists yet, hence pid 0.
    requests_.append({RequestKind::open, 0, bundleID});
    if (!installed_.contains(bundleID))
        return false;
    // Stays set until `addApp` or `setApps` brings an application with this bundle ID; nothing is
    // started by itself.
    launching_.insert(bundleID);
    return true;
}

} // namespace fakes
