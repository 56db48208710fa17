#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace platform {

// The time of the user's action that a start-up id carries ("..._TIME<n>"), which lets the
// window manager tell a wanted activation from focus stealing.
std::optional<uint32_t> startupTimestamp(const QByteArray &startupId);

// Whether a connection of its own to the X display (empty: $DISPLAY) opens: tells a display
// that is not there from a toolkit that failed on a display that is.
bool displayOpens(const QByteArray &display = {});

// Ends the start the id stands for (the desktop stops its busy cursor) and asks the window
// manager to activate `window` in the name of that start. Quiet without an X display.
void activateForStartup(uint32_t window, const QByteArray &startupId);

} // namespace platform
