#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Starts helper tools that run on their own: detached, output discarded, never awaited.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // A program that cannot be started (missing, not executable) is quietly ignored.
    virtual void startDetached(const QString &program, const QStringList &arguments) = 0;
};

} // namespace platform
