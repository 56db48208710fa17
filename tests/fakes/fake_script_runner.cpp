/*
 * Keeps every run as an entry whose position is its index for `finish`, and entries are not
 * removed, so indexes stay valid. `finish` is the one place where a callback is called;
 * `deliverAnswers` goes through it for runs that a responder answered.
 */
#include "tests/fakes/fake_script_runner.h"

#include <QMetaObject>

namespace fakes {

QList<FakeScriptRunner::Run> FakeScriptRunner::runs() const
{
    QList<Run> all;
    for (const Entry &e : entries_)
        all.append(e.run);
    return all;
}

int FakeScriptRunner::pendingCount() const
{
    int n = 0;
    for (const Entry &e : entries_)
        n += e.run.finished ? 0 : 1;
    return n;
}

bool FakeScriptRunner::finish(int index, const platform::ScriptResult &result)
{
    if (index < 0 || index >= entries_.size() || entries_[index].run.finished)
        return false;
    // Marked before the callback runs, so a nested `finish` or `deliverAnswers` cannot complete
    // the same run twice.
    entries_[index].run.finished = true;
    entries_[index].answer.reset();
    // A copy, since the callback may start another run and the append can move the entries.
    const Callback done = entries_[index].done;
    // A null QPointer alone could also mean that no context was given; hasContext tells the two
    // apart.
    const bool contextGone = entries_[index].hasContext && entries_[index].context.isNull();
    if (done && !contextGone)
        done(result);
    return true;
}

int FakeScriptRunner::deliverAnswers()
{
    int delivered = 0;
    // The size is read afresh each round, so answered runs added by a callback are delivered too.
    for (int i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].run.finished && entries_[i].answer) {
            const platform::ScriptResult answer = *entries_[i].answer;
            if (finish(i, answer))
                ++delivered;
        }
    }
    return delivered;
}

void FakeScriptRunner::run(const QString &script, double timeoutSeconds, QObject *context, Callback done)
{
    Entry e;
    e.run.script = script;
    e.run.timeoutSeconds = timeoutSeconds;
    e.hasContext = context != nullptr;
    e.context = context;
    e.done = std::move(done);
    if (responder_)
        e.answer = responder_(script);
    // Must be read before the entry is moved away.
    const bool answered = e.answer.has_value();
    entries_.append(std::move(e));
    if (answered)
        QMetaObject::invokeMethod(
            this, [this] { deliverAnswers(); }, Qt::QueuedConnection);
}

void FakeScriptRunner::runProgram(const QString &program, const QStringList &arguments, double timeoutSeconds,
                                  QObject *context, Callback done)
{
    Entry e;
    e.run.program = program;
    e.run.arguments = arguments;
    e.run.timeoutSeconds = timeoutSeconds;
    e.hasContext = context != nullptr;
    e.context = context;
    e.done = std::move(done);
    entries_.append(std::move(e));
}

} // namespace fakes
