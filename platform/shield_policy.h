#pragma once

namespace platform {

// How the shields stand toward the compositor of the session, decided with its backend.
enum class ShieldPolicy {
    // Windows that bypass the window manager (X11 window managers, GNOME Shell through its
    // extension, which keeps them above).
    bypass,
    // Windows the compositor manages, asking to be full screen, found by their title: the
    // backend keeps them activated (wlroots compositors give the keyboard only to those).
    managedFullScreen,
    // Windows the compositor manages, found by their window role: the backend's script in the
    // compositor keeps them full screen, above and active (KWin does the same).
    managedByRole,
};

// How the backends tell a shield from the program's other windows: its title starts with this
// (managedFullScreen), or its window role is this (managedByRole).
inline constexpr char shieldTitle[] = "sorvanel-shield";

} // namespace platform
