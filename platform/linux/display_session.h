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
    // The X authority file to name in the environment before any thread connects to the
    // display, when the environment does not name one. Without the name, the X library builds
    // the default name in one buffer shared by all threads, and frees it again when two
    // connect at once: the program's helpers connect while the toolkit does.
    std::optional<QByteArray> xAuthority;

    static DisplaySession of(const QProcessEnvironment &environment);
};

} // namespace platform
