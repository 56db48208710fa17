#pragma once

#include "core/browser_kind.h"
#include "core/browser_scripts.h"
#include "platform/script_runner.h"

#include <QList>
#include <functional>

namespace platform {
class Workspace;
}

// What one tab listing gave.
struct BrowserResult {
    enum class Kind {
        // The script ran and answered; `tabs` may be empty.
        tabs,
        // The browser refused the scripting permission.
        denied,
        // Anything else: the tool failed, was not found, or ran out of time.
        noAnswer,
    };

    Kind kind = Kind::noAnswer;
    QList<BrowserTab> tabs;

    static BrowserResult withTabs(const QList<BrowserTab> &tabs) { return {Kind::tabs, tabs}; }
    static BrowserResult denied() { return {Kind::denied, {}}; }
    static BrowserResult noAnswer() { return {Kind::noAnswer, {}}; }

    bool operator==(const BrowserResult &) const = default;
};

// Runs the browser scripts through the script tool and reads what they gave. Never blocks:
// every answer arrives later on the main thread, and not at all once `context` is gone.
class BrowserMonitor {
public:
    using ResultCallback = std::function<void(const BrowserResult &)>;

    // Waits `milliseconds`, then calls the function, unless `context` is gone by then.
    using Delay = std::function<void(int milliseconds, QObject *context, std::function<void()>)>;

    // The workspace is only needed to ask for the permission.
    explicit BrowserMonitor(platform::ScriptRunner &runner, platform::Workspace *workspace = nullptr);

    void run(const QString &script, double timeoutSeconds, QObject *context,
             platform::ScriptRunner::Callback done);
    void fetchTabs(BrowserKind kind, double timeoutSeconds, QObject *context, ResultCallback done);
    // Lists the browser's tabs with a long time-out, which leaves the user time to answer the
    // permission prompt the first script raises; a browser that does not run is started in the
    // background first and given two seconds to come up.
    void requestPermission(BrowserKind kind, QObject *context, ResultCallback done);

    // How the wait after starting a browser is taken (a single-shot timer by default).
    Delay delay;

    // The permission refusal wins over any exit status; any other failure is no answer.
    static BrowserResult classify(const platform::ScriptResult &result);

private:
    platform::ScriptRunner &runner_;
    platform::Workspace *workspace_;
};
