#pragma once

// A plain X connection for tests that look at what the window manager did.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QList>
#include <QRect>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <xcb/xcb.h>

// Everything this program asked of the X server so far has been done: Qt's pending work is
// handed over, and its own connection waits for the server's answer.
inline void programRoundTrip()
{
    QCoreApplication::processEvents();
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t *c = x11->connection();
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    QCoreApplication::processEvents();
}

class Probe {
public:
    Probe() : c_(xcb_connect(nullptr, nullptr)) { root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }
    ~Probe() { xcb_disconnect(c_); }

    xcb_atom_t atom(const char *name)
    {
        auto *r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    }
    // WM_STATE of a window: 1 normal, 3 iconic, 0 none.
    uint32_t wmState(xcb_window_t w)
    {
        const xcb_atom_t a = atom("WM_STATE");
        auto *r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, a, a, 0, 2), nullptr);
        uint32_t state = 0;
        if (r && xcb_get_property_value_length(r) >= 4)
            state = *static_cast<uint32_t *>(xcb_get_property_value(r));
        free(r);
        return state;
    }
    xcb_window_t activeWindow()
    {
        const xcb_atom_t a = atom("_NET_ACTIVE_WINDOW");
        auto *r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, root_, a, XCB_ATOM_WINDOW, 0, 1), nullptr);
        xcb_window_t w = 0;
        if (r && xcb_get_property_value_length(r) >= 4)
            w = *static_cast<xcb_window_t *>(xcb_get_property_value(r));
        free(r);
        return w;
    }
    // The windows the window manager lists as its clients (_NET_CLIENT_LIST).
    QList<xcb_window_t> clientList()
    {
        const xcb_atom_t a = atom("_NET_CLIENT_LIST");
        auto *r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, root_, a, XCB_ATOM_WINDOW, 0, 4096), nullptr);
        QList<xcb_window_t> windows;
        if (r && r->format == 32) {
            const auto *v = static_cast<const xcb_window_t *>(xcb_get_property_value(r));
            windows = QList<xcb_window_t>(v, v + xcb_get_property_value_length(r) / 4);
        }
        free(r);
        return windows;
    }
    // Writes _NET_ACTIVE_WINDOW directly, as a window manager would.
    void setActiveWindow(xcb_window_t w)
    {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1, &w);
        xcb_flush(c_);
    }

    // Asks the window manager to bring a window forward, as a task list does when its entry is
    // clicked (un-minimising it first).
    // `source`: 2 a pager or task list, 0 an older tool that names none.
    void askToActivate(xcb_window_t w, uint32_t source = 2)
    {
        xcb_client_message_event_t ask{};
        ask.response_type = XCB_CLIENT_MESSAGE;
        ask.format = 32;
        ask.window = w;
        ask.type = atom("_NET_ACTIVE_WINDOW");
        ask.data.data32[0] = source;
        xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&ask));
        xcb_flush(c_);
    }
    // Maps a window of another client: an iconic one comes back (ICCCM).
    void map(xcb_window_t w)
    {
        xcb_map_window(c_, w);
        xcb_flush(c_);
    }

    // Waits until the window manager has handled everything it was sent before: it answers
    // a frame-extents request for a fresh window by setting _NET_FRAME_EXTENTS on it, and it
    // handles what it gets in order. False when no answer came.
    bool windowManagerRoundTrip(int timeoutMs = 5000)
    {
        const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
        const xcb_window_t w = xcb_generate_id(c_);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        xcb_client_message_event_t ask{};
        ask.response_type = XCB_CLIENT_MESSAGE;
        ask.format = 32;
        ask.window = w;
        ask.type = atom("_NET_REQUEST_FRAME_EXTENTS");
        xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&ask));
        xcb_flush(c_);
        bool answered = false;
        const QDeadlineTimer deadline(timeoutMs);
        while (!answered && !deadline.hasExpired() && !xcb_connection_has_error(c_)) {
            while (xcb_generic_event_t *e = xcb_poll_for_event(c_)) {
                const auto *p = reinterpret_cast<xcb_property_notify_event_t *>(e);
                if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && p->window == w && p->atom == extents)
                    answered = true;
                free(e);
            }
            if (!answered) {
                pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
                poll(&fd, 1, int(std::max<qint64>(1, deadline.remainingTime())));
            }
        }
        xcb_destroy_window(c_, w);
        xcb_flush(c_);
        return answered;
    }

    // Waits until the window manager has also handled the focus events its own earlier work
    // caused. Setting the focus makes the server queue a FocusIn for the window manager, and a
    // window manager that trusts FocusIn (openbox does) makes that window active again when the
    // event is read late, after a newer activation. The first round trip makes sure the focus
    // was set; the event it caused is then queued ahead of the second question.
    bool windowManagerSettled(int timeoutMs = 5000)
    {
        return windowManagerRoundTrip(timeoutMs) && windowManagerRoundTrip(timeoutMs);
    }

    // Where the window manager put a client window: the frame around it (the root's child
    // that holds it), in root coordinates; empty when the window is gone.
    QRect frameOf(xcb_window_t window)
    {
        xcb_window_t top = window;
        for (;;) {
            auto *r = xcb_query_tree_reply(c_, xcb_query_tree(c_, top), nullptr);
            const xcb_window_t parent = r ? r->parent : root_;
            free(r);
            if (!r || parent == root_)
                break;
            top = parent;
        }
        return geometryOf(top);
    }
    // A window's place on the root and its size.
    QRect geometryOf(xcb_window_t w)
    {
        QRect out;
        auto *g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
        auto *t = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root_, 0, 0), nullptr);
        if (g && t)
            out = QRect(t->dst_x, t->dst_y, g->width, g->height);
        free(g);
        free(t);
        return out;
    }
    // The work area the window manager publishes: the screen without the desktop's panels.
    QRect workArea()
    {
        QRect out;
        auto *r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, root_, atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL, 0, 4), nullptr);
        if (r && xcb_get_property_value_length(r) >= 16) {
            const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(r));
            out = QRect(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
        }
        free(r);
        return out;
    }

    // Waits for the window manager's word that every window is in `state` (WM_STATE: 1
    // normal, 3 iconic): the property change events on the windows, not a poll with a short
    // bound, so a busy machine only makes the wait longer. False when the bound passed first.
    bool waitForWmState(const QList<xcb_window_t> &windows, uint32_t state, int timeoutMs = 30000)
    {
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        for (xcb_window_t w : windows)
            xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
        const xcb_atom_t wmStateAtom = atom("WM_STATE");
        const auto allThere = [&] {
            return std::all_of(windows.begin(), windows.end(), [&](xcb_window_t w) { return wmState(w) == state; });
        };
        // Read after the selection: a change before it shows here, one after it as an event.
        const QDeadlineTimer deadline(timeoutMs);
        bool there = allThere();
        while (!there && !deadline.hasExpired() && !xcb_connection_has_error(c_)) {
            bool changed = false;
            while (xcb_generic_event_t *e = xcb_poll_for_event(c_)) {
                const auto *p = reinterpret_cast<xcb_property_notify_event_t *>(e);
                changed = changed || ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && p->atom == wmStateAtom);
                free(e);
            }
            if (changed) {
                there = allThere();
                continue;
            }
            pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
            poll(&fd, 1, int(std::max<qint64>(1, deadline.remainingTime())));
        }
        return there;
    }

    // Viewable top-level windows of a process at least this large.
    int largeWindowsOf(qint64 pid, int minWidth, int minHeight)
    {
        const xcb_atom_t pidAtom = atom("_NET_WM_PID");
        int count = 0;
        auto *tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
        if (!tree)
            return 0;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            count += countIn(children[i], pid, pidAtom, minWidth, minHeight, 0);
        free(tree);
        return count;
    }

private:
    int countIn(xcb_window_t w, qint64 pid, xcb_atom_t pidAtom, int minWidth, int minHeight, int depth)
    {
        int count = 0;
        auto *attrs = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        const bool viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attrs);
        if (!viewable)
            return 0;
        auto *p = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        const bool ours =
            p && xcb_get_property_value_length(p) >= 4 && *static_cast<uint32_t *>(xcb_get_property_value(p)) == pid;
        free(p);
        if (ours) {
            auto *g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
            if (g && g->width >= minWidth && g->height >= minHeight)
                ++count;
            free(g);
            return count;
        }
        // Window managers reparent clients into frames: look one level down.
        if (depth == 0) {
            auto *tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr);
            if (tree) {
                const xcb_window_t *children = xcb_query_tree_children(tree);
                for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
                    count += countIn(children[i], pid, pidAtom, minWidth, minHeight, 1);
                free(tree);
            }
        }
        return count;
    }

    xcb_connection_t *c_;
    xcb_window_t root_ = 0;
};
