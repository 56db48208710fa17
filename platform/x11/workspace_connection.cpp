/*
 * Opens and closes the workspace's X connection, resolves its atoms and sends its requests to the
 * window manager. `openAhead` starts a connection early and `take` hands over a connection for the
 * display, both through one shared MadeAhead object that closes a connection nobody took. A failed
 * open returns an object whose `c` is null, so callers must check it before use. The two ask
 * methods queue a message without flushing or waiting for a result.
 */
#include "platform/x11/workspace_connection.h"

#include "platform/x11/made_ahead.h"
#include "platform/x11/xcb_reply.h"

#include <iterator>
#include <utility>
#include <xcb/res.h>
#include <xcb/xcb_icccm.h>

namespace platform {

namespace {

// What the connection is closed with when nobody took it.
struct ReleaseConnection {
    void operator()(WorkspaceConnection &conn) const { conn.close(); }
};

// Pairs each field with its X name. `open` walks this table twice, to send and to collect, so a
// new atom needs a field and an entry here.
constexpr std::pair<xcb_atom_t WorkspaceAtoms::*, const char *> atomNames[] = {
    {&WorkspaceAtoms::wmState, "WM_STATE"},
    {&WorkspaceAtoms::wmChangeState, "WM_CHANGE_STATE"},
    {&WorkspaceAtoms::wmClientLeader, "WM_CLIENT_LEADER"},
    {&WorkspaceAtoms::gtkApplicationID, "_GTK_APPLICATION_ID"},
    {&WorkspaceAtoms::kdeDesktopFile, "_KDE_NET_WM_DESKTOP_FILE"},
    {&WorkspaceAtoms::utf8String, "UTF8_STRING"},
    {&WorkspaceAtoms::startupID, "_NET_STARTUP_ID"},
    {&WorkspaceAtoms::withdrawnMark, "_SORVANEL_WITHDRAWN"},
    {&WorkspaceAtoms::stateFocused, "_NET_WM_STATE_FOCUSED"},
};

// Whether the server can name the process behind a window, which needs X-Resource 1.2. This waits
// for the server.
bool serverTellsOwners(xcb_connection_t *c)
{
    // This reply belongs to xcb's cache and must not be freed, hence the plain pointer.
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_res_id);
    if (!ext || !ext->present)
        return false;
    const XcbReply<xcb_res_query_version_reply_t> v(
        xcb_res_query_version_reply(c, xcb_res_query_version(c, 1, 2), nullptr));
    // The major number is compared first: 1.2 and 2.0 pass, 1.1 does not.
    return v && (v->server_major > 1 || (v->server_major == 1 && v->server_minor >= 2));
}

MadeAhead<WorkspaceConnection, ReleaseConnection> &connectionAhead()
{
    // Built on first use and shared by `openAhead` and `take`, which could not meet on the same
    // connection otherwise.
    static MadeAhead<WorkspaceConnection, ReleaseConnection> ahead;
    return ahead;
}

} // namespace

WorkspaceConnection WorkspaceConnection::open(const QByteArray &display, bool askOwners)
{
    WorkspaceConnection conn;
    xcb_connection_t *c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &conn.screen);
    if (!c || xcb_connection_has_error(c)) {
        // A connection in error still owns memory, so it has to be disconnected too.
        if (c)
            xcb_disconnect(c);
        return conn;
    }
    // Every name is asked for before the first answer is read: one wait on the server, not
    // one a name.
    xcb_intern_atom_cookie_t *ewmhCookies = xcb_ewmh_init_atoms(c, &conn.ewmh);
    xcb_intern_atom_cookie_t cookies[std::size(atomNames)];
    for (std::size_t i = 0; i < std::size(atomNames); ++i)
        cookies[i] = xcb_intern_atom(c, 0, uint16_t(qstrlen(atomNames[i].second)), atomNames[i].second);
    if (askOwners)
        xcb_prefetch_extension_data(c, &xcb_res_id);
    // A failed answer wipes the window manager's names itself.
    if (!xcb_ewmh_init_atoms_replies(&conn.ewmh, ewmhCookies, nullptr)) {
        // `conn.c` has not been set yet, so the caller receives a closed connection rather than a
        // pointer to a freed one.
        xcb_disconnect(c);
        return conn;
    }
    for (std::size_t i = 0; i < std::size(atomNames); ++i) {
        const XcbReply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookies[i], nullptr));
        // One name that fails leaves its atom at XCB_ATOM_NONE and does not fail the whole open.
        conn.atoms.*atomNames[i].first = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    // The version question, with its extra wait, is skipped when the caller does not want owners.
    conn.serverKnowsOwners = askOwners && serverTellsOwners(c);
    conn.c = c;
    return conn;
}

void WorkspaceConnection::openAhead(const QByteArray &display)
{
    connectionAhead().start(display, [](const QByteArray &d) { return open(d, true); });
}

WorkspaceConnection WorkspaceConnection::take(const QByteArray &display, bool askOwners)
{
    return connectionAhead().take(display, [askOwners](const QByteArray &d) { return open(d, askOwners); });
}

// Waits for the root's client list, in stacking order if asked. A failed read and an empty list
// both give an empty result.
QList<xcb_window_t> WorkspaceConnection::clientList(bool stacking) const
{
    // The ewmh calls take a non-const pointer, while this method is const.
    auto *e = const_cast<xcb_ewmh_connection_t *>(&ewmh);
    QList<xcb_window_t> windows;
    xcb_ewmh_get_windows_reply_t list{};
    const bool read =
        stacking
            ? xcb_ewmh_get_client_list_stacking_reply(e, xcb_ewmh_get_client_list_stacking(e, screen), &list, nullptr)
            : xcb_ewmh_get_client_list_reply(e, xcb_ewmh_get_client_list(e, screen), &list, nullptr);
    if (read) {
        for (uint32_t i = 0; i < list.windows_len; ++i)
            windows.append(list.windows[i]);
        // The window ids live inside the reply, so they are copied out before it is wiped.
        xcb_ewmh_get_windows_reply_wipe(&list);
    }
    return windows;
}

// Sent to the root, where the window manager listens; it may ignore the request, and nothing here
// reports that.
void WorkspaceConnection::askIconic(xcb_window_t window) const
{
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = atoms.wmChangeState;
    ev.data.data32[0] = XCB_ICCCM_WM_STATE_ICONIC;
    xcb_send_event(c, 0, root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&ev));
}

void WorkspaceConnection::askHiddenState(xcb_window_t window, bool hidden) const
{
    auto *e = const_cast<xcb_ewmh_connection_t *>(&ewmh);
    // One request can change two states; XCB_ATOM_NONE leaves the second place unused.
    xcb_ewmh_request_change_wm_state(e, screen, window, hidden ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE,
                                     ewmh._NET_WM_STATE_HIDDEN, XCB_ATOM_NONE, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
}

void WorkspaceConnection::close()
{
    // Makes a repeated close, or closing a connection that failed to open, do nothing.
    if (!c)
        return;
    // The ewmh data has storage of its own, which disconnecting does not release.
    xcb_ewmh_connection_wipe(&ewmh);
    xcb_disconnect(c);
    c = nullptr;
}

} // namespace platform
