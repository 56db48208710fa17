#pragma once

#include <QtGlobal>
#include <optional>

namespace platform {

// What the window manager says of one window's visibility, as read from its properties.
struct WindowHiddenFacts {
    // ICCCM WM_STATE; nothing when the window has none (not managed yet, or withdrawn).
    enum class WmState { withdrawn, normal, iconic };
    std::optional<WmState> wmState;
    // _NET_WM_STATE holds _NET_WM_STATE_HIDDEN.
    bool netHidden = false;
    // The window's _NET_WM_DESKTOP; kAllDesktops for a window on every desktop.
    std::optional<quint32> desktop;
    // The root's _NET_CURRENT_DESKTOP.
    std::optional<quint32> currentDesktop;
};

constexpr quint32 kAllDesktops = 0xFFFFFFFF;

// Whether the window is minimised: out of sight on every desktop until someone brings it
// back. A window that is iconic only because it lives on another desktop is not: switching
// there shows it.
bool isMinimised(const WindowHiddenFacts &facts);

// Whether the window lives on a desktop other than the one shown.
bool isOnOtherDesktop(const WindowHiddenFacts &facts);

} // namespace platform
