/*
 * Hides windows by withdrawing them, restores them, and finds those still hidden. `withdrawWindow`
 * stores the mark on the window, `findWithdrawnWindows` recovers it by searching the window tree,
 * and `giveWindowBack` consumes it. Hiding and restoring only queue requests, so the caller has to
 * see that the connection is flushed.
 */
#include "platform/x11/withdrawn_windows.h"

#include "platform/x11/property_read.h"
#include "platform/x11/xcb_reply.h"

#include <vector>

namespace platform {

QHash<xcb_window_t, WithdrawnMark> findWithdrawnWindows(const WorkspaceConnection &conn, xcb_window_t root)
{
    xcb_connection_t *c = conn.c;
    QHash<xcb_window_t, WithdrawnMark> found;
    QList<xcb_window_t> candidates;
    const XcbReply<xcb_query_tree_reply_t> top(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!top)
        return found;
    const xcb_window_t *children = xcb_query_tree_children(top.get());
    QList<xcb_query_tree_cookie_t> below;
    // Searches two levels: the root's children, and their children for windows still inside a
    // frame. The second-level queries are all sent before any reply is read.
    for (int i = 0; i < xcb_query_tree_children_length(top.get()); ++i) {
        candidates.append(children[i]);
        below.append(xcb_query_tree_unchecked(c, children[i]));
    }
    for (xcb_query_tree_cookie_t cookie : below) {
        const XcbReply<xcb_query_tree_reply_t> r(xcb_query_tree_reply(c, cookie, nullptr));
        // A child may vanish between the two queries; its subtree is skipped and the search goes
        // on.
        if (!r)
            continue;
        const xcb_window_t *inner = xcb_query_tree_children(r.get());
        for (int i = 0; i < xcb_query_tree_children_length(r.get()); ++i)
            candidates.append(inner[i]);
    }
    std::vector<PropertyRead> marks;
    marks.reserve(std::size_t(candidates.size()));
    for (xcb_window_t w : candidates)
        marks.emplace_back(c, w, conn.atoms.withdrawnMark, XCB_ATOM_CARDINAL, 256);
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const std::optional<WithdrawnMark> mark = withdrawnMarkFromValues(marks[std::size_t(i)].values());
        if (!mark)
            continue;
        // Mapped meanwhile by its own program: the window manager has it again.
        const XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, candidates[i]), nullptr));
        // A window whose attributes cannot be read is treated like a mapped one and left out. Only
        // an unmapped window that carries a valid mark is reported.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_UNMAPPED) {
            xcb_delete_property(c, candidates[i], conn.atoms.withdrawnMark);
            continue;
        }
        found.insert(candidates[i], *mark);
    }
    return found;
}

void withdrawWindow(const WorkspaceConnection &conn, xcb_window_t root, xcb_window_t window, const WithdrawnMark *mark)
{
    xcb_connection_t *c = conn.c;
    // The mark goes out before the unmap. The server handles one connection's requests in order,
    // so the window is never hidden by this call without the mark it was given.
    if (mark) {
        const QList<quint32> values = withdrawnMarkValues(*mark);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, conn.atoms.withdrawnMark, XCB_ATOM_CARDINAL, 32,
                            uint32_t(values.size()), values.constData());
    }
    xcb_unmap_window(c, window);
    // Sent in addition to the server's own event, because unmapping a window that is already
    // unmapped, such as an iconic one, produces none and the window manager would not notice.
    xcb_unmap_notify_event_t gone{};
    gone.response_type = XCB_UNMAP_NOTIFY;
    gone.event = root;
    gone.window = window;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&gone));
}

void giveWindowBack(const WorkspaceConnection &conn, xcb_window_t window, const WithdrawnMark &mark)
{
    xcb_connection_t *c = conn.c;
    // Replaces the whole list, so an empty `states` clears whatever was there. These properties
    // must be written before the map request, which is when the window manager looks at them.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, conn.ewmh._NET_WM_STATE, XCB_ATOM_ATOM, 32,
                        uint32_t(mark.states.size()), mark.states.constData());
    if (mark.desktop)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, conn.ewmh._NET_WM_DESKTOP, XCB_ATOM_CARDINAL, 32, 1,
                            &*mark.desktop);
    // Removed before mapping, so a later search does not find a mark on a window already given
    // back.
    xcb_delete_property(c, window, conn.atoms.withdrawnMark);
    xcb_map_window(c, window);
}

} // namespace platform
