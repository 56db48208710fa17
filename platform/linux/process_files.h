#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {

// What /proc tells of a process. Read only: no process found here is ever signalled.

// The program file a process runs, read from /proc and with every link resolved; empty for
// a process that is gone or not ours to look at.
QString executableOf(qint32 pid);
// This very process's program file, read once.
const QString &ownExecutable();

// Whether a process of that number runs (and is visible here).
bool processExists(qint64 pid);
// The fields of a /proc/PID/stat line after the command name, which may itself hold spaces
// and brackets: [0] is the state, [1] the parent, [19] the start time. Empty for a line
// without a command name.
QList<QByteArray> statFieldsOf(const QByteArray &statLine);
// The process's start time, which tells it apart from a later process given the same number;
// empty for a process that is gone.
QByteArray startTimeOf(qint64 pid);
// The process's parent; 0 for a process that is gone.
qint64 parentOf(qint64 pid);

// This machine's name, as programs write it on their windows.
QString localHostName();

} // namespace platform
