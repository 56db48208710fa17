/*
 * Opens the session bus on a thread that the destructor joins, since destroying a joinable
 * std::thread ends the program.
 */
#include "platform/linux/session_bus_ahead.h"

#include <QDBusConnection>

namespace platform {

SessionBusAhead::SessionBusAhead() : opening_([] { QDBusConnection::sessionBus(); }) {}

SessionBusAhead::~SessionBusAhead()
{
    opening_.join();
}

} // namespace platform
