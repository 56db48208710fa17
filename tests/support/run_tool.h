#pragma once

// Runs a system tool a test needs (mount, btrfs and the like) and waits for it.

#include <QProcess>
#include <QString>
#include <QStringList>

// The tool's exit code; -1 when it could not start, crashed or ran past a minute. What it
// prints goes nowhere, what it complains of to the test's own error output.
inline int runTool(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, arguments);
    if (!p.waitForFinished(60'000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
