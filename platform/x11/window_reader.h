#pragma once

#include "core/app_identity.h"
#include "platform/x11/window_states.h"
#include "platform/x11/workspace_connection.h"

#include <QList>
#include <QString>
#include <utility>

namespace platform {

// Reads what the workspace needs of windows through the program's property reader: every
// question of a look sent before the first answer is taken, so a look waits on the server once.
class WindowReader {
public:
    // What a window read for the first time says of itself.
    struct FirstLook {
        xcb_window_t window = XCB_WINDOW_NONE;
        // Every read failed: the window is gone, or not there yet for this connection.
        bool unreadable = false;
        // Its local process, as the server (X-Resource) or else the window itself on this
        // machine says; 0 when none runs here.
        qint32 pid = 0;
        xcb_window_t leader = XCB_WINDOW_NONE;
        QString startupID;
        // Without the executable, which the process tells.
        WindowIdentityHints hints;
        WindowStateValues states;
    };

    // `askServer`: believe the server about which process owns a window rather than the
    // window's own _NET_WM_PID. `hostName` is this machine's.
    WindowReader(const WorkspaceConnection &conn, bool askServer, QString hostName);

    QList<FirstLook> firstLook(const QList<xcb_window_t> &windows) const;
    QList<std::pair<xcb_window_t, WindowStateValues>> states(const QList<xcb_window_t> &windows) const;

    // The server's numbers for the names the states are written in.
    WindowStateAtoms stateAtoms() const;

private:
    const WorkspaceConnection &conn_;
    bool askServer_;
    QString hostName_;
};

} // namespace platform
