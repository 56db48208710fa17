#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace platform {

// The time of the user's action that a start-up id carries ("..._TIME<n>"), which lets the
// window manager tell a wanted activation from focus stealing.
std::optional<uint32_t> startupTimestamp(const QByteArray &startupId);

// Ends the start the id stands for (the desktop stops its busy cursor) and asks the window
// manager to activate `window` in the name of that start. Quiet without an X display.
void activateForStartup(uint32_t window, const QByteArray &startupId);

} // namespace platform
