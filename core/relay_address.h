#pragma once

#include <QStringView>

namespace relayAddress {

// Whether a relay's host, as the URL parser leaves it, is this machine by its own name:
// 127.0.0.1, ::1 or "localhost" itself (any case). Plain http goes to these only; any
// other name, even one that starts with "localhost" or resolves to a loopback address
// today, may lead elsewhere.
bool isThisMachine(QStringView host);

} // namespace relayAddress
