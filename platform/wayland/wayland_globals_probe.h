#pragma once

#include <QByteArray>
#include <QStringList>
#include <optional>

namespace platform {

// The interfaces a Wayland compositor announces in its registry, read once on a connection
// of the probe's own that is closed again. The wait is bounded: the program asks this at
// start, before its first window; nothing when no compositor answers in time.
// `display`: empty for $WAYLAND_DISPLAY.
std::optional<QStringList> probeWaylandGlobals(const QByteArray &display = {}, int timeoutMs = 1000);

} // namespace platform
