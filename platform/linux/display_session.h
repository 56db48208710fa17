#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <optional>

namespace platform {

// What kind of graphical session the program starts in, and which Qt platform it should ask
// for. On a Wayland desktop the program runs through XWayland, so that its own windows and the
// workspace it controls live on the one X server; a platform the user chose stays theirs.
struct DisplaySession {
    bool wayland = false;
    std::optional<QByteArray> qtPlatform;

    static DisplaySession of(const QProcessEnvironment &environment);
};

} // namespace platform
