#pragma once

#include <QString>

namespace platform {

// The program file a process runs, read from /proc and with every link resolved; empty for
// a process that is gone or not ours to look at.
QString executableOf(qint32 pid);
// This very process's program file, read once.
const QString &ownExecutable();

} // namespace platform
