/*
 * Empties the connection's event queue in one loop and reduces it to flags, sets and a list for
 * the caller to act on afterwards. Property changes are sorted by window first: the root's, then
 * those on the windows the two answer trackers own, then the state properties of any other window.
 * Beyond calling the hooks, nothing is acted on here.
 */
#include "platform/x11/x11_event_batch.h"

#include "platform/x11/window_manager_answer.h"
#include "platform/x11/workspace_connection.h"
#include "platform/x11/x11_hide_follow_up.h"
#include "platform/x11/xcb_reply.h"

namespace platform {

X11EventBatch X11EventBatch::take(xcb_connection_t *c, xcb_window_t root, const xcb_ewmh_connection_t &ewmh,
                                  const WorkspaceAtoms &atoms, const X11HideFollowUp &followUp,
                                  const WindowManagerAnswer &sightAnswer, const Hooks &hooks)
{
    X11EventBatch b;
    while (const XcbReply<xcb_generic_event_t> e = XcbReply<xcb_generic_event_t>(xcb_poll_for_event(c))) {
        b.any = true;
        // The top bit marks an event sent by another client, as client messages are: 161 becomes
        // 33, `XCB_CLIENT_MESSAGE`. Without the mask those would match no branch.
        const uint8_t type = e->response_type & 0x7f;
        if (type == XCB_DESTROY_NOTIFY) {
            const auto *d = reinterpret_cast<xcb_destroy_notify_event_t *>(e.get());
            if (hooks.isClient(d->window)) {
                b.destroyed.insert(d->window);
                // A change seen earlier in this batch is dropped, since a destroyed window has no
                // properties left to read.
                b.stateChanged.remove(d->window);
                b.clientList = true;
            }
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto *p = reinterpret_cast<xcb_property_notify_event_t *>(e.get());
            if (p->window == root) {
                if (p->atom == ewmh._NET_CLIENT_LIST)
                    b.clientList = true;
                else if (p->atom == ewmh._NET_ACTIVE_WINDOW)
                    b.active = true;
                else if (p->atom == ewmh._NET_CURRENT_DESKTOP)
                    b.desktopChanged = true;
            } else if (followUp.owns(p->window)) {
                // Once true it stays true for the batch, so a later unrelated change on the same
                // window cannot clear it.
                b.answered = b.answered || followUp.isAnswer(p->window, p->atom);
            } else if (sightAnswer.owns(p->window)) {
                b.sightAnswered = b.sightAnswered || sightAnswer.isAnswer(p->window, p->atom);
            } else if (p->atom == ewmh._NET_WM_STATE || p->atom == atoms.wmState || p->atom == ewmh._NET_WM_WINDOW_TYPE
                       || p->atom == ewmh._NET_WM_DESKTOP || p->atom == ewmh._NET_WM_ALLOWED_ACTIONS) {
                b.stateChanged.insert(p->window);
            }
        } else if (type == XCB_MAP_NOTIFY) {
            // The hook runs for every map event, whether or not the window is a client, and its
            // result alone decides whether the state is read again.
            const auto *m = reinterpret_cast<xcb_map_notify_event_t *>(e.get());
            if (hooks.mapped(m->window))
                b.stateChanged.insert(m->window);
        } else if (type == XCB_CLIENT_MESSAGE) {
            // The format is checked before the source is read, because `data32` has meaning only
            // in 32-bit messages. Requests keep their arrival order and repeats, unlike the two
            // sets.
            const auto *m = reinterpret_cast<xcb_client_message_event_t *>(e.get());
            // A task list or pager asks with source 2, older tools with none; an application
            // asking for its own window (1) is no reach.
            if (m->type == ewmh._NET_ACTIVE_WINDOW && m->format == 32
                && (m->data.data32[0] == XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER
                    || m->data.data32[0] == XCB_EWMH_CLIENT_SOURCE_TYPE_NONE)
                && !hooks.isOwnActivation(m->window))
                b.requested.append(m->window);
        }
    }
    return b;
}

} // namespace platform
