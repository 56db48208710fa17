#pragma once

#include "platform/script_runner.h"

#include <QString>

namespace platform {

// Runs the script tool as a child process: `TOOL -e SCRIPT`. At the time-out the child is
// asked to stop (SIGTERM) and, after a short grace, killed (SIGKILL). Both output streams are
// read as they come, so a child that fills one of them never stalls.
class ProcessScriptRunner final : public ScriptRunner {
    Q_OBJECT
public:
    static constexpr const char *defaultToolPath = "/usr/bin/osascript";

    explicit ProcessScriptRunner(const QString &toolPath = QString::fromLatin1(defaultToolPath),
                                 QObject *parent = nullptr);

    QString toolPath() const { return toolPath_; }
    // How long a child may take to stop after SIGTERM before it is killed.
    void setKillGraceMilliseconds(int ms) { killGraceMs_ = ms; }

    void run(const QString &script, double timeoutSeconds, QObject *context, Callback done) override;
    void runProgram(const QString &program, const QStringList &arguments, double timeoutSeconds, QObject *context,
                    Callback done) override;
    bool canRunScripts() const override;

private:
    QString toolPath_;
    int killGraceMs_ = 2000;
};

} // namespace platform
