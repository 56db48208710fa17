#pragma once

#include "platform/compositor_session.h"

#include <QStringList>

namespace platform {

// What the session was found to offer when the program started.
struct CompositorFacts {
    // The desktop runs a Wayland session (XDG_SESSION_TYPE or WAYLAND_DISPLAY).
    bool waylandSession = false;
    // An X display can be opened (on Wayland: XWayland).
    bool xDisplay = false;
    // Well-known names present on the session bus ("org.gnome.Shell", "org.kde.KWin").
    QStringList sessionBusNames;
    // Interfaces the Wayland registry announces ("zwlr_foreign_toplevel_manager_v1").
    QStringList waylandGlobals;

    bool operator==(const CompositorFacts &) const = default;
};

// Picks the backend from what was probed. X11 sessions keep the X11 backend; on Wayland the
// compositor's own interface wins, because through XWayland only X11 windows are seen. A
// Wayland compositor with none of the known interfaces falls back to XWayland's windows when
// there is an X display, else to nothing.
Compositor chooseCompositor(const CompositorFacts &facts);

// The session bus names `chooseCompositor` looks for.
inline constexpr char kGnomeShellBusName[] = "org.gnome.Shell";
inline constexpr char kKWinBusName[] = "org.kde.KWin";
// The Wayland global `chooseCompositor` looks for on wlroots compositors.
inline constexpr char kForeignToplevelGlobal[] = "zwlr_foreign_toplevel_manager_v1";

} // namespace platform
