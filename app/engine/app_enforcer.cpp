#include "app/engine/app_enforcer.h"

#include "core/schedule_status.h"
#include "platform/workspace.h"

namespace {

// Quit requests repeated after the first one, before an application is just kept hidden.
constexpr int kTerminateRepeats = 5;
// While fewer repeats than this have gone out, an application being asked to quit stays
// visible, so it can close its windows the ordinary way.
constexpr int kRepeatsBeforeHiding = 2;

QString idOrUnknown(const platform::RunningApp &app)
{
    return app.hasBundleID() ? app.bundleID : QStringLiteral("unknown");
}

} // namespace

AppEnforcer::AppEnforcer(platform::Workspace &workspace, const std::optional<ActiveSession> &session,
                         const std::optional<ScheduleStatus> &status, const OverlayState &overlay,
                         QStringList fileManagers, Hooks hooks)
    : workspace_(workspace), session_(session), status_(status), overlay_(overlay),
      fileManagers_(std::move(fileManagers)), hooks_(std::move(hooks))
{}

AppEnforcer::~AppEnforcer()
{
    stop();
}

void AppEnforcer::start()
{
    for (const QMetaObject::Connection &c : observers_)
        disconnect(c);
    observers_ = {
        connect(&workspace_, &platform::Workspace::applicationActivated, this,
                [this](const platform::RunningApp &app) { appActivated(app); }),
        connect(&workspace_, &platform::Workspace::applicationLaunched, this,
                [this](const platform::RunningApp &app) { appLaunched(app); }),
        connect(&workspace_, &platform::Workspace::applicationShown, this,
                [this](const platform::RunningApp &app) { appShown(app); }),
        connect(&workspace_, &platform::Workspace::applicationRequested, this,
                [this](const platform::RunningApp &app) { appRequested(app); }),
        connect(&workspace_, &platform::Workspace::applicationWithdrawn, this,
                [this](const platform::RunningApp &app) {
                    log(QStringLiteral("unmapped ") + idOrUnknown(app)
                        + QStringLiteral(": the window manager would not minimise it"));
                }),
        connect(&workspace_, &platform::Workspace::applicationKeptInSight, this,
                [this](const platform::RunningApp &app) {
                    // Asked again on every pass, refused each time: one line an application.
                    if (!keptInSight_.contains(app.pid)) {
                        keptInSight_.insert(app.pid);
                        log(QStringLiteral("kept in sight ") + idOrUnknown(app)
                            + QStringLiteral(": the window manager would not minimise it"));
                    }
                }),
    };
}

void AppEnforcer::stop()
{
    for (const QMetaObject::Connection &c : observers_)
        disconnect(c);
    observers_.clear();
}

void AppEnforcer::reset()
{
    deniedBrowsers_.clear();
    terminateRetries_.clear();
    hideRequested_.clear();
    keptInSight_.clear();
}

void AppEnforcer::log(const QString &message) const
{
    if (hooks_.log)
        hooks_.log(message);
}

AppPolicy AppEnforcer::policyFor(const std::optional<ActiveSession> &session, const QSet<QString> &deniedBrowsers)
{
    AppPolicy p;
    p.selfBundleID = selfBundleID();
    if (session) {
        p.allowed.reserve(session->allowedBundleIDs.size());
        for (const QString &id : session->allowedBundleIDs)
            if (!deniedBrowsers.contains(id))
                p.allowed.insert(id);
    }
    return p;
}

bool AppEnforcer::mayHide(std::optional<int> quitRepeats)
{
    return !quitRepeats || *quitRepeats > kRepeatsBeforeHiding;
}

bool AppEnforcer::isSelf(const platform::RunningApp &app) const
{
    // Another copy's windows too: two copies overlap for a moment while one takes over.
    return app.isThisProgram || app.pid == workspace_.currentProcessID();
}

void AppEnforcer::enforce()
{
    // On this desktop an application can be in sight without being in front (a window that
    // takes no input never becomes the active one): every pass looks at every application,
    // whatever is in front or whether anything is.
    const std::optional<platform::RunningApp> front = workspace_.frontmostApplication();
    const AppPolicy p = policy();
    const bool frontBlocked = front && !isSelf(*front) && !p.isAllowed(front->bundleID);

    QStringList newlyHidden;
    QSet<qint32> requested;
    const QList<platform::RunningApp> apps = workspace_.runningApplications();
    forgetGoneProcesses(apps);
    for (const platform::RunningApp &app : apps) {
        if (!app.isRegular() || isSelf(app) || p.isAllowed(app.bundleID))
            continue;
        const auto retry = terminateRetries_.constFind(app.pid);
        if (mayHide(retry != terminateRetries_.constEnd() ? std::optional<int>(*retry) : std::nullopt)
            && !app.isHidden) {
            workspace_.hide(app);
            if (app.hasBundleID())
                newlyHidden.append(app.bundleID);
            // A hide that did not take is asked for again on every pass; one line says so.
            // Coming into sight is no reach: only the user's activation or request is.
            if (!hideRequested_.contains(app.pid))
                log(QStringLiteral("hid ") + idOrUnknown(app));
            requested.insert(app.pid);
        }
        retryTerminate(app);
    }
    hideRequested_ = std::move(requested);
    // The warning goes up before the names hidden now are written: no disk wait stands
    // between the user's reach and the shield.
    if (frontBlocked)
        hooks_.reach(blockedName(*front));
    hooks_.hidden(newlyHidden);
    if (frontBlocked && overlay_.isNone())
        focusAllowedApp();
}

void AppEnforcer::forgetGoneProcesses(const QList<platform::RunningApp> &apps)
{
    // An application that quit leaves its retry entry behind; a later process given the
    // same id must never receive the quit requests meant for it.
    if (terminateRetries_.isEmpty())
        return;
    QSet<qint32> running;
    for (const platform::RunningApp &app : apps)
        running.insert(app.pid);
    for (auto it = terminateRetries_.begin(); it != terminateRetries_.end();)
        it = running.contains(it.key()) ? std::next(it) : terminateRetries_.erase(it);
}

void AppEnforcer::retryTerminate(const platform::RunningApp &app)
{
    const auto it = terminateRetries_.find(app.pid);
    if (it == terminateRetries_.end())
        return;
    if (*it < kTerminateRepeats) {
        ++*it;
        workspace_.terminate(app);
        return;
    }
    terminateRetries_.erase(it);
    log(QStringLiteral("would not quit, kept hidden: ") + idOrUnknown(app));
    if (app.hasBundleID())
        hooks_.hidden({app.bundleID});
}

void AppEnforcer::appActivated(const platform::RunningApp &app)
{
    if (!locked() || isSelf(app))
        return;
    if (policy().isAllowed(app.bundleID)) {
        if (!AppPolicy::systemExempt().contains(app.bundleID))
            lastAllowedBundleID_ = app.bundleID;
        return;
    }
    // The user brought it back on purpose: hiding it again is a new hide, worth a line.
    hideRequested_.remove(app.pid);
    enforce();
}

void AppEnforcer::appShown(const platform::RunningApp &app)
{
    if (!locked() || isSelf(app) || policy().isAllowed(app.bundleID))
        return;
    // Back in sight, by the user's hand or its own: a new hide. The user's reach, if it was
    // one, comes as its activation or request.
    hideRequested_.remove(app.pid);
    enforce();
}

void AppEnforcer::appRequested(const platform::RunningApp &app)
{
    if (!locked() || isSelf(app) || policy().isAllowed(app.bundleID))
        return;
    // Asked for from a task list: a reach, whether or not it comes to the front.
    hideRequested_.remove(app.pid);
    hooks_.reach(blockedName(app));
    enforce();
}

void AppEnforcer::appLaunched(const platform::RunningApp &app)
{
    if (!locked() || !app.isRegular() || isSelf(app) || policy().isAllowed(app.bundleID))
        return;
    log(QStringLiteral("blocked launch ") + idOrUnknown(app));
    hooks_.reach(blockedName(app));
    terminateRetries_.insert(app.pid, 0);
    workspace_.terminate(app);
}

QString AppEnforcer::blockedName(const platform::RunningApp &app, bool automationDenied, const QString &unnamed,
                                 const std::function<QString(const QString &)> &noAutomation)
{
    QString name = app.hasName() ? app.name : app.hasBundleID() ? app.bundleID : QString();
    if (name.isEmpty())
        name = unnamed;
    if (app.hasBundleID() && automationDenied && noAutomation)
        return noAutomation(name);
    return name;
}

QString AppEnforcer::blockedName(const platform::RunningApp &app) const
{
    return blockedName(app, deniedBrowsers_.contains(app.bundleID), hooks_.unnamedApp ? hooks_.unnamedApp() : QString(),
                       hooks_.noAutomation);
}

void AppEnforcer::focusAllowedApp()
{
    QStringList candidates;
    if (lastAllowedBundleID_ && policy().isAllowed(*lastAllowedBundleID_))
        candidates.append(*lastAllowedBundleID_);
    if (session_)
        for (const QString &id : session_->allowedBundleIDs)
            if (!deniedBrowsers_.contains(id))
                candidates.append(id);

    for (const QString &id : candidates) {
        const QList<platform::RunningApp> running = workspace_.runningApplications(id);
        if (!running.isEmpty()) {
            workspace_.activate(running.first());
            return;
        }
        // Started and its window not there yet: it comes to the front when its window does.
        // Started again it would come twice.
        if (workspace_.isLaunching(id))
            return;
    }
    if (!candidates.isEmpty() && workspace_.locate(candidates.first())) {
        workspace_.open(candidates.first());
        return;
    }
    // Nothing of the session to go to: a running file manager, as the neutral place. One
    // that does not run is not started; nothing happens then.
    for (const QString &id : fileManagers_) {
        const QList<platform::RunningApp> running = workspace_.runningApplications(id);
        if (!running.isEmpty()) {
            workspace_.activate(running.first());
            return;
        }
    }
}

void AppEnforcer::rememberFrontmostIfAllowed()
{
    const std::optional<platform::RunningApp> front = workspace_.frontmostApplication();
    if (!front || isSelf(*front))
        return;
    if (!policy().isAllowed(front->bundleID) || AppPolicy::systemExempt().contains(front->bundleID))
        return;
    lastAllowedBundleID_ = front->bundleID;
}
