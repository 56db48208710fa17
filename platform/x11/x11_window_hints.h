#pragma once

#include <initializer_list>
#include <xcb/xcb.h>

class QWidget;

namespace platform {

// Hints a window of ours gives the window manager before it is shown. Quiet without an X
// display or before the window has a native one.

// On every virtual desktop, as a panel of the desktop is.
void showOnEveryDesktop(QWidget *window);
// Out of the taskbar and the pager, or back in them.
void leaveOffTaskbar(QWidget *window, bool leaveOff);

// Adds and takes away states of an unmapped window's _NET_WM_STATE, keeping the others: the
// toolkit merges its own into them when it maps the window.
void changeWindowStates(xcb_connection_t *c, xcb_window_t window, std::initializer_list<xcb_atom_t> add,
                        std::initializer_list<xcb_atom_t> remove = {});
// Puts an unmapped window on every virtual desktop.
void putOnEveryDesktop(xcb_connection_t *c, xcb_window_t window);

} // namespace platform
