#pragma once

#include <QStringList>

namespace platform {

// Keeps the program coming back while a session runs: once installed, an outside guard
// relaunches the program with "--watchdog" (followed by the extra arguments) whenever it is
// not running, until the agent is removed. The agent also survives a new login.
class WatchdogAgent {
public:
    virtual ~WatchdogAgent() = default;
    // Installs the agent, replacing any earlier one. Fails silently.
    virtual void install(const QStringList &extraArguments) = 0;
    // Removes the agent; any running guard retires. Harmless when nothing is installed.
    virtual void remove() = 0;
    // What the guard tells the user, in the user's language, when the program keeps ending
    // right after its starts; given to the guards of later installs.
    virtual void setStartFailureNotice(const QString &text) { Q_UNUSED(text); }
};

} // namespace platform
