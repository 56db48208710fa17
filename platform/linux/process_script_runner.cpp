/*
 * Runs a program as a child process and hands its result to a callback. run() is runProgram() with
 * the script tool as the program. A shared state block, held by the lambdas on the process and its
 * timers, gathers output until the process finishes or fails to start. Both endings go through one
 * deliver step, which queues the callback, and then free the process together with its timers.
 */
#include "platform/linux/process_script_runner.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace platform {

namespace {

// More than any answer the program reads; what a program writes beyond it is read and
// dropped, so a command that floods its output costs no memory.
constexpr qsizetype kMostOutputBytes = 16 * 1024 * 1024;

void keepBounded(QByteArray &kept, const QByteArray &more)
{
    // The inner bound keeps the room left from going below zero. With 10 bytes of room and 25
    // arriving, the first 10 are kept; once full, nothing is added.
    kept.append(more.first(std::min(more.size(), std::max<qsizetype>(0, kMostOutputBytes - kept.size()))));
}

// Shared by the lambdas of one run and the queued delivery, so it outlives the process object if
// the delivery comes later.
struct RunState {
    QByteArray output;
    QByteArray error;
    bool timedOut = false;
    bool delivered = false;
    bool hasContext = false;
    QPointer<QObject> context;
    ScriptRunner::Callback done;
};

} // namespace

ProcessScriptRunner::ProcessScriptRunner(const QString &toolPath, QObject *parent)
    : ScriptRunner(parent), toolPath_(toolPath)
{}

void ProcessScriptRunner::run(const QString &script, double timeoutSeconds, QObject *context, Callback done)
{
    runProgram(toolPath_, {QStringLiteral("-e"), script}, timeoutSeconds, context, std::move(done));
}

void ProcessScriptRunner::runProgram(const QString &program, const QStringList &arguments, double timeoutSeconds,
                                     QObject *context, Callback done)
{
    auto state = std::make_shared<RunState>();
    // A null context pointer alone could mean that none was given or that it has since been
    // destroyed. This flag tells the two apart: the first still gets its result, the second does
    // not.
    state->hasContext = context != nullptr;
    state->context = context;
    state->done = std::move(done);

    auto *process = new QProcess(this);
    auto *stopTimer = new QTimer(process);
    auto *killTimer = new QTimer(process);
    stopTimer->setSingleShot(true);
    killTimer->setSingleShot(true);

    // The result always reaches the caller from the event loop, never from inside run().
    auto deliver = [this, state](ScriptResult result) {
        // The first result wins; a later one is dropped, so the callback cannot run twice.
        if (state->delivered)
            return;
        state->delivered = true;
        QMetaObject::invokeMethod(
            this,
            [state, result] {
                // The context is checked here rather than when queuing, because it may be
                // destroyed in between.
                if (state->done && !(state->hasContext && state->context.isNull()))
                    state->done(result);
                // Releases whatever the callback captured as soon as it has run.
                state->done = nullptr;
            },
            Qt::QueuedConnection);
    };

    connect(process, &QProcess::readyReadStandardOutput, process,
            [process, state] { keepBounded(state->output, process->readAllStandardOutput()); });
    connect(process, &QProcess::readyReadStandardError, process,
            [process, state] { keepBounded(state->error, process->readAllStandardError()); });

    connect(process, &QProcess::finished, process,
            [process, state, deliver, stopTimer, killTimer](int exitCode, QProcess::ExitStatus status) {
                stopTimer->stop();
                killTimer->stop();
                // Takes what is still buffered at the exit, before the result is built from it.
                keepBounded(state->output, process->readAllStandardOutput());
                keepBounded(state->error, process->readAllStandardError());
                ScriptResult result;
                // On a crash the code is the signal number; never let it read as success.
                result.code = exitCode;
                if (status == QProcess::CrashExit && result.code == 0)
                    result.code = -1;
                result.timedOut = state->timedOut;
                // A child that handles SIGTERM and exits with 0 was still cut short, so it reports
                // -1.
                if (result.timedOut && result.code == 0)
                    result.code = -1;
                result.output = QString::fromUtf8(state->output);
                result.error = QString::fromUtf8(state->error);
                deliver(result);
                process->deleteLater();
            });
    connect(process, &QProcess::errorOccurred, process, [process, deliver](QProcess::ProcessError error) {
        // No finished() follows a failed start, so this case has to deliver and clean up itself.
        if (error != QProcess::FailedToStart)
            return; // the others end in finished()
        ScriptResult result;
        result.code = -1;
        result.error = process->errorString();
        deliver(result);
        process->deleteLater();
    });

    connect(stopTimer, &QTimer::timeout, process, [process, state, killTimer, this] {
        if (process->state() == QProcess::NotRunning)
            return;
        // Set before the child is asked to stop, so that finished() sees it however quickly the
        // child ends.
        state->timedOut = true;
        process->terminate();
        killTimer->start(killGraceMs_);
    });
    connect(killTimer, &QTimer::timeout, process, [process] {
        if (process->state() != QProcess::NotRunning)
            process->kill();
    });

    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(QIODevice::ReadOnly);
    // A start that has already failed needs no time limit.
    if (process->state() != QProcess::NotRunning || process->error() != QProcess::FailedToStart) {
        const double ms = std::max(0.0, timeoutSeconds) * 1000.0;
        // A limit of 1.5 seconds becomes 1500 ms and a negative one 0. The cap comes before the
        // cast because a double too large for int has no defined conversion.
        stopTimer->start(int(std::min(ms, double(std::numeric_limits<int>::max()))));
    }
}

bool ProcessScriptRunner::canRunScripts() const
{
    return QFileInfo(toolPath_).isExecutable();
}

} // namespace platform
