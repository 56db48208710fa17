#pragma once

#include "platform/workspace.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace fakes {

// An in-memory workspace the test drives by hand.
//
// Requests are recorded in order and change the fake's state the way a desktop would
// (hide/unhide flip `isHidden`, activate makes the app frontmost; terminate only removes an app
// the test marked as quitting, like a real app that may ignore the request). Notices are queued and delivered later: by
// `deliverNotices()`, or by the event loop once control returns to it. Requests never deliver a notice themselves.
class FakeWorkspace : public platform::Workspace {
    Q_OBJECT
public:
    enum class RequestKind { hide, unhide, terminate, activate, open };
    struct Request {
        RequestKind kind;
        qint32 pid = 0;   // for hide, unhide, terminate, activate
        QString bundleID; // the app's ID, or the ID asked for by open
        bool operator==(const Request &) const = default;
    };

    explicit FakeWorkspace(QObject *parent = nullptr);

    // --- what the test sets up
    void setCurrentProcessID(qint32 pid) { ownPid_ = pid; }
    // Adds an app (or replaces the one with the same pid) without any notice.
    void addApp(const platform::RunningApp &app);
    void removeApp(qint32 pid);
    void setApps(const QList<platform::RunningApp> &apps);
    // The frontmost app by pid; 0 for none. No notice.
    void setFrontmost(qint32 pid);
    // Installed apps: desktop-file ID -> desktop entry path.
    void setInstalled(const QString &bundleID, const QString &path);
    // An app marked so quits on a terminate request; others keep running.
    void setQuitsOnTerminate(qint32 pid, bool quits);
    QList<platform::RunningApp> apps() const { return apps_; }
    // How much of the desktop the workspace reaches; a change is told at once, as a backend
    // tells it from the event loop.
    void setReach(Reach reach)
    {
        if (reach == reach_)
            return;
        reach_ = reach;
        emit reachChanged();
    }
    std::optional<platform::RunningApp> app(qint32 pid) const;

    // --- simulated desktop events: change the state now, deliver the notice later
    // Makes the app frontmost and queues an activation notice.
    void simulateActivation(qint32 pid);
    // Adds the app and queues a launch notice.
    void simulateLaunch(const platform::RunningApp &app);
    // Shows the app again without bringing it to the front (a window that takes no input,
    // un-minimised from a task list) and queues a shown notice.
    void simulateShown(qint32 pid);
    // Queues the notice of the user asking for the app from a task list; what the request
    // changes (shown, activated) the test simulates on its own.
    void simulateRequest(qint32 pid) { queueFor(pid, NoticeKind::requested); }
    // Queues the notice that the app's window was taken off the screen in place of a hide.
    void simulateWithdrawn(qint32 pid) { queueFor(pid, NoticeKind::withdrawn); }
    // Queues the notice that the app's window stays in sight: nothing would take it away.
    void simulateKeptInSight(qint32 pid) { queueFor(pid, NoticeKind::keptInSight); }
    void simulatePowerOff();
    // A start by `open` ends without a window (its process quit). A start of an app ends
    // too when an app with its ID is added or launched (its window showed).
    void simulateStartEnded(const QString &bundleID) { launching_.remove(bundleID); }

    // Delivers every queued notice now, in order. Returns how many were delivered.
    int deliverNotices();

    // --- what the code under test did
    QList<Request> requests() const { return requests_; }
    QList<Request> requests(RequestKind kind) const;
    void clearRequests() { requests_.clear(); }

    // --- platform::Workspace
    using platform::Workspace::runningApplications;
    QList<platform::RunningApp> runningApplications() const override { return apps_; }
    std::optional<platform::RunningApp> frontmostApplication() const override;
    bool hide(const platform::RunningApp &app) override;
    bool unhide(const platform::RunningApp &app) override;
    bool terminate(const platform::RunningApp &app) override;
    bool activate(const platform::RunningApp &app) override;
    std::optional<QString> locate(const QString &bundleID) const override;
    bool open(const QString &bundleID) override;
    bool isLaunching(const QString &bundleID) const override { return launching_.contains(bundleID); }
    qint32 currentProcessID() const override { return ownPid_; }
    Reach reach() const override { return reach_; }

private:
    enum class NoticeKind { activated, launched, shown, requested, withdrawn, keptInSight, powerOff };
    // Queues a notice about the app, when there is one with that pid.
    void queueFor(qint32 pid, NoticeKind kind);
    struct Notice {
        NoticeKind kind;
        platform::RunningApp app;
    };

    int indexOf(qint32 pid) const;
    void queue(Notice notice);

    QList<platform::RunningApp> apps_;
    qint32 frontmost_ = 0;
    qint32 ownPid_ = 1;
    QHash<QString, QString> installed_;
    QSet<qint32> quitsOnTerminate_;
    QList<Request> requests_;
    QList<Notice> pending_;
    // Installed apps started by `open` whose window has not shown yet.
    QSet<QString> launching_;
    Reach reach_ = Reach::full;
};

} // namespace fakes
