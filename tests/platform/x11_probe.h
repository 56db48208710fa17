#pragma once

// A plain X connection for tests that look at what the window manager did.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

class Probe {
public:
    Probe() : c_(xcb_connect(nullptr, nullptr))
    {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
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
    // Writes _NET_ACTIVE_WINDOW directly, as a window manager would.
    void setActiveWindow(xcb_window_t w)
    {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, atom("_NET_ACTIVE_WINDOW"),
                            XCB_ATOM_WINDOW, 32, 1, &w);
        xcb_flush(c_);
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
        const bool ours = p && xcb_get_property_value_length(p) >= 4 && *static_cast<uint32_t *>(xcb_get_property_value(p)) == pid;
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

