#include "app/engine/browser_monitor.h"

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
