#include "app/engine/browser_monitor.h"

#include "platform/workspace.h"

#include <QPointer>
#include <QTimer>

namespace {

// Time-out of a read that may wait for the user to answer the permission prompt.
constexpr double kPermissionReadTimeout = 90;
// How long a browser started for the permission check is given to come up.
constexpr int kLaunchWaitMilliseconds = 2000;

} // namespace

BrowserMonitor::BrowserMonitor(platform::ScriptRunner &runner, platform::Workspace *workspace)
    : runner_(runner), workspace_(workspace)
{
    delay = [](int milliseconds, QObject *context, std::function<void()> then) {
        QTimer::singleShot(milliseconds, context, std::move(then));
    };
}

void BrowserMonitor::run(const QString &script, double timeoutSeconds, QObject *context,
                         platform::ScriptRunner::Callback done)
{
    runner_.run(script, timeoutSeconds, context, std::move(done));
}

void BrowserMonitor::fetchTabs(BrowserKind kind, double timeoutSeconds, QObject *context, ResultCallback done)
{
    runner_.run(BrowserScripts::listTabs(kind), timeoutSeconds, context,
                [done = std::move(done)](const platform::ScriptResult &result) {
                    if (done)
                        done(classify(result));
                });
}

BrowserResult BrowserMonitor::classify(const platform::ScriptResult &result)
{
    if (BrowserScripts::isPermissionDenied(result.error))
        return BrowserResult::denied();
    if (!result.succeeded())
        return BrowserResult::noAnswer();
    return BrowserResult::withTabs(BrowserScripts::parseTabs(result.output));
}

void BrowserMonitor::requestPermission(BrowserKind kind, QObject *context, ResultCallback done)
{
    const QString id = browserKind::bundleID(kind);
    // Running already, or not installed at all: read at once.
    if (!workspace_ || !workspace_->runningApplications(id).isEmpty() || !workspace_->locate(id)) {
        fetchTabs(kind, kPermissionReadTimeout, context, std::move(done));
        return;
    }
    workspace_->open(id);
    const bool hasContext = context != nullptr;
    QPointer<QObject> guard(context);
    delay(kLaunchWaitMilliseconds, context, [this, kind, hasContext, guard, done = std::move(done)]() mutable {
        if (hasContext && guard.isNull())
            return;
        fetchTabs(kind, kPermissionReadTimeout, guard.data(), std::move(done));
    });
}
