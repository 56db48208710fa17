#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// What one run of the script tool gave.
struct ScriptResult {
    // The tool's exit status: 0 on success. Non-zero when it failed, crashed, was killed or
    // timed out (a killed or crashed tool never reads as 0); -1 when it could not be started.
    int code = -1;
    // Standard output and standard error, decoded as UTF-8 (bad bytes become U+FFFD).
    QString output;
    // When the tool could not be started, the reason instead.
    QString error;
    // True when the run was stopped because it took longer than its time-out.
    bool timedOut = false;

    bool succeeded() const { return code == 0 && !timedOut; }
    bool operator==(const ScriptResult &) const = default;
};

// Runs a script text through the system's script tool, or a program of the user's, without
// blocking the main thread.
class ScriptRunner : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const ScriptResult &)>;

    using QObject::QObject;
    ~ScriptRunner() override = default;

    // Starts the tool with the script. `done` is called exactly once, later, on the main
    // thread, also when the tool cannot be started; it is skipped when `context` is given and
    // has been destroyed by then. After `timeoutSeconds` the tool is stopped and the result
    // reports a time-out.
    virtual void run(const QString &script, double timeoutSeconds, QObject *context, Callback done) = 0;
    // Starts `program` with `arguments` (never through a shell), with the same time limit and
    // the same single, later answer as run().
    virtual void runProgram(const QString &program, const QStringList &arguments, double timeoutSeconds,
                            QObject *context, Callback done) = 0;
    // Whether a script can run here at all (its tool is installed).
    virtual bool canRunScripts() const { return true; }
};

} // namespace platform
