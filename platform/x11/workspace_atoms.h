#pragma once

#include <xcb/xcb.h>

namespace platform {

// The names the workspace reads besides the window manager's own.
struct WorkspaceAtoms {
    xcb_atom_t wmState = 0;
    xcb_atom_t wmChangeState = 0;
    xcb_atom_t wmClientLeader = 0;
    xcb_atom_t gtkApplicationID = 0;
    xcb_atom_t kdeDesktopFile = 0;
    xcb_atom_t utf8String = 0;
    xcb_atom_t startupID = 0;
    xcb_atom_t withdrawnMark = 0;
    xcb_atom_t stateFocused = 0;
};

} // namespace platform
