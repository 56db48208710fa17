// A window of the test's own process on a compositor's X server, made the way the program
// makes its shields there, holding the keyboard the way they do and counting the keys and the
// focus losses that reach it. How it is made differs by compositor: past the window manager
// (GNOME), or a managed window the compositor is to make full screen and keep active, found by
// its role and process (KWin) or its class and title (wlroots).
#pragma once

#include <QRect>
#include <QSocketNotifier>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace testsupport {

class StandInShield {
public:
    struct Made {
        QString display; // empty: $DISPLAY
        QRect frame;     // empty: the whole screen
        bool overrideRedirect = false;
        QByteArray role;    // WM_WINDOW_ROLE, empty: none
        uint32_t pid = 0;   // _NET_WM_PID, 0: none
        QByteArray wmClass; // instance and class both, empty: none
        QByteArray title;   // WM_NAME, empty: none
        bool asksFullScreen = false;
    };

    explicit StandInShield(const Made &made)
    {
        c = xcb_connect(made.display.isEmpty() ? nullptr : made.display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(c))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        root = screen->root;
        window = xcb_generate_id(c);
        const QRect frame =
            made.frame.isEmpty() ? QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels) : made.frame;
        const uint32_t values[] = {screen->black_pixel, made.overrideRedirect ? 1u : 0u,
                                   XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, int16_t(frame.x()), int16_t(frame.y()),
                          uint16_t(frame.width()), uint16_t(frame.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                          values);
        if (!made.role.isEmpty())
            setText(atom("WM_WINDOW_ROLE"), made.role);
        if (made.pid)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                                &made.pid);
        if (!made.wmClass.isEmpty())
            setText(XCB_ATOM_WM_CLASS, made.wmClass + '\0' + made.wmClass + '\0');
        if (!made.title.isEmpty())
            setText(XCB_ATOM_WM_NAME, made.title);
        if (made.asksFullScreen) {
            const xcb_atom_t fullscreen = atom("_NET_WM_STATE_FULLSCREEN");
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1,
                                &fullscreen);
        }
        xcb_map_window(c, window);
        xcb_flush(c);
        notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { drain(); });
    }
    ~StandInShield()
    {
        notifier.reset();
        xcb_disconnect(c);
    }
    StandInShield(const StandInShield &) = delete;
    StandInShield &operator=(const StandInShield &) = delete;

    bool ok() const { return window != 0; }

    bool grabKeyboard()
    {
        auto *r = xcb_grab_keyboard_reply(
            c, xcb_grab_keyboard(c, 1, window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
        const bool grabbed = r && r->status == XCB_GRAB_STATUS_SUCCESS;
        free(r);
        return grabbed;
    }
    // The window the X server gives the keys to; only the compositor sets it.
    xcb_window_t inputFocus()
    {
        auto *r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        const xcb_window_t w = r ? r->focus : 0;
        free(r);
        return w;
    }
    // Where the window is on the screen and how large.
    QRect frame()
    {
        auto *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        auto *t = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
        const QRect r = g && t ? QRect(t->dst_x, t->dst_y, g->width, g->height) : QRect();
        free(g);
        free(t);
        return r;
    }
    void drain()
    {
        while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7f) == XCB_KEY_PRESS)
                ++keys;
            else if ((e->response_type & 0x7f) == XCB_FOCUS_OUT)
                ++focusOuts;
            free(e);
        }
    }

    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0, window = 0;
    int keys = 0;
    int focusOuts = 0;
    std::unique_ptr<QSocketNotifier> notifier;

private:
    xcb_atom_t atom(const char *name)
    {
        auto *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    }
    void setText(xcb_atom_t property, const QByteArray &text)
    {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_STRING, 8, uint32_t(text.size()),
                            text.constData());
    }
};

} // namespace testsupport
