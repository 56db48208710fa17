#pragma once

#include "platform/script_runner.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

namespace fakes {

// Records every run; the test finishes runs by hand (`finish`) or answers them at once through
// a responder. Either way the callback runs later than `run` itself: `finish` calls it
// directly, a responder's answer is delivered through the event loop or `deliverAnswers()`.
class FakeScriptRunner : public platform::ScriptRunner {
    Q_OBJECT
public:
    struct Run {
        QString script;
        // A program run instead of a script: the program and its arguments.
        QString program;
        QStringList arguments;
        double timeoutSeconds = 0;
        bool finished = false;
    };
    // Returns the answer for a script, or nothing to leave the run pending.
    using Responder = std::function<std::optional<platform::ScriptResult>(const QString &script)>;

    using platform::ScriptRunner::ScriptRunner;

    void setResponder(Responder responder) { responder_ = std::move(responder); }

    QList<Run> runs() const;
    int pendingCount() const;
    // Completes run `index` (in order of `run` calls) with `result`; false when it was already
    // finished or does not exist. Calls the callback unless its context is gone.
    bool finish(int index, const platform::ScriptResult &result);
    // Delivers responder answers that are still queued.
    int deliverAnswers();

    void run(const QString &script, double timeoutSeconds, QObject *context, Callback done) override;
    // Recorded like a script run; only `finish` completes it (the responder answers scripts).
    void runProgram(const QString &program, const QStringList &arguments, double timeoutSeconds, QObject *context,
                    Callback done) override;

private:
    struct Entry {
        Run run;
        bool hasContext = false;
        QPointer<QObject> context;
        Callback done;
        std::optional<platform::ScriptResult> answer;
    };
    QList<Entry> entries_;
    Responder responder_;
};

} // namespace fakes
