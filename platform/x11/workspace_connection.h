#pragma once

#include "platform/x11/workspace_atoms.h"

#include <QByteArray>
#include <QList>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace platform {

// The workspace's own connection to a display with the names it needs of the server: the
// part of its start that waits on the server most, and needs nothing of the toolkit, so it
// can be made ahead on a helper thread while the program starts.
struct WorkspaceConnection {
    // None when the display could not be opened.
    xcb_connection_t *c = nullptr;
    int screen = 0;
    xcb_ewmh_connection_t ewmh{};
    WorkspaceAtoms atoms;
    // The server's X-Resource extension is recent enough to say which process owns a window.
    bool serverKnowsOwners = false;

    // Opens the display (empty: $DISPLAY); no connection when it cannot be opened or its
    // window manager's names cannot be read. Asks the server about window owners only when
    // told to.
    static WorkspaceConnection open(const QByteArray &display, bool askOwners);
    // Starts opening the display on a helper thread, asking about window owners.
    static void openAhead(const QByteArray &display);
    // What `openAhead` made for this display, once it is ready; else opened here.
    static WorkspaceConnection take(const QByteArray &display, bool askOwners);
    // Closes the connection; nothing when there is none.
    void close();

    xcb_window_t root() const { return ewmh.screens[screen]->root; }
    // The window manager's list of the windows it manages (_NET_CLIENT_LIST), or the same
    // in stacking order, bottom first.
    QList<xcb_window_t> clientList(bool stacking = false) const;
    // Asks the window manager to iconify the window (ICCCM WM_CHANGE_STATE).
    void askIconic(xcb_window_t window) const;
    // Asks the window manager to add or take off the window's hidden state (EWMH).
    void askHiddenState(xcb_window_t window, bool hidden) const;
};

} // namespace platform
