#pragma once

#include "platform/x11/withdrawn_mark.h"
#include "platform/x11/workspace_connection.h"

#include <QHash>

namespace platform {

// Taking a window off the screen past a window manager that will not minimise it, and giving
// it back whole, on the workspace's connection. The window carries its mark meanwhile.

// Windows an earlier process of this program took off the screen: out of the window manager's
// list, found through the window tree by their mark. A window manager gives a withdrawn window
// back to the root, or leaves it in its frame. A marked window mapped meanwhile by its own
// program is the window manager's again: its mark goes.
QHash<xcb_window_t, WithdrawnMark> findWithdrawnWindows(const WorkspaceConnection &conn, xcb_window_t root);

// Unmaps the window and tells the root (ICCCM: how a client withdraws its window), after
// writing `mark` on it when given, so that a later process of this program finds it there.
void withdrawWindow(const WorkspaceConnection &conn, xcb_window_t root, xcb_window_t window, const WithdrawnMark *mark);

// Maps a withdrawn window again with the states and desktop of its mark: the window manager
// reads them as it takes the window on (a dialog stays modal, a window goes home to its
// desktop without that desktop being shown).
void giveWindowBack(const WorkspaceConnection &conn, xcb_window_t window, const WithdrawnMark &mark);

} // namespace platform
