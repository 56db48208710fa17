#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <optional>

namespace platform {

// What kind of graphical session the program starts in, and which Qt platform it asks for.
// On a Wayland desktop with an X display the program's own windows go through XWayland, so
// that their places and stacking work as on X11, whatever QT_QPA_PLATFORM says: that
// variable is the user's wish for the other programs. Without an X display the program runs
// on Qt's own Wayland platform.
struct DisplaySession {
    bool wayland = false;
    std::optional<QByteArray> qtPlatform;
    // The user's own QT_QPA_PLATFORM that `qtPlatform` replaces, for the log; nothing when
    // the variable was unset, empty or already the one asked for.
    std::optional<QByteArray> overriddenPlatform;
    // The X authority file to name in the environment before any thread connects to the
    // display, when the environment does not name one. Without the name, the X library builds
    // the default name in one buffer shared by all threads, and frees it again when two
    // connect at once: the program's helpers connect while the toolkit does.
    std::optional<QByteArray> xAuthority;

    static DisplaySession of(const QProcessEnvironment &environment);
};

} // namespace platform
