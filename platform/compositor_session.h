#pragma once

#include "platform/hot_key.h"
#include "platform/shield_policy.h"
#include "platform/workspace.h"

#include <memory>

namespace platform {

// Who manages the other programs' windows in this session, and so which workspace backend
// the program speaks to. Exactly one per session: a window is managed by one backend only.
enum class Compositor { x11, gnomeShell, kwin, wlroots, none };

// What the program speaks to about the desktop's windows, made once at start from what the
// session offers (platform/backends.h) and handed to whoever needs a part of it.
struct CompositorSession {
    // The backend family chosen for the session.
    Compositor compositor = Compositor::none;
    // Whether the workspace speaks to the Wayland compositor itself, and so sees its native
    // windows too, rather than only XWayland's X11 windows (a chosen compositor backend that
    // could not be made leaves the X11 one in its place).
    bool reachesCompositor = false;
    std::unique_ptr<Workspace> workspace;
    // Also hears the presses the compositor itself holds the key for.
    std::unique_ptr<HotKey> hotKey;
    ShieldPolicy shields = ShieldPolicy::bypass;
};

} // namespace platform
