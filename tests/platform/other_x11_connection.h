#pragma once

// A second connection to the X server, the way another application holds one.

#include <cstdlib>
#include <xcb/xcb.h>

class OtherX11Connection {
public:
    OtherX11Connection() : c_(xcb_connect(nullptr, nullptr))
    {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~OtherX11Connection() { xcb_disconnect(c_); }
    OtherX11Connection(const OtherX11Connection &) = delete;
    OtherX11Connection &operator=(const OtherX11Connection &) = delete;

    // Takes the keyboard until it is let go or the connection closes; false when another
    // client holds it.
    bool grabKeyboard()
    {
        auto *r = xcb_grab_keyboard_reply(
            c_, xcb_grab_keyboard(c_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
        const bool grabbed = r && r->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(r);
        return grabbed;
    }
    void releaseKeyboard()
    {
        xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
        xcb_flush(c_);
    }
    // Whether the keyboard can be taken now; it is let go again at once.
    bool canGrabKeyboard()
    {
        const bool grabbed = grabKeyboard();
        if (grabbed)
            releaseKeyboard();
        return grabbed;
    }

    xcb_window_t inputFocus()
    {
        auto *r = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
        const xcb_window_t w = r ? r->focus : 0;
        std::free(r);
        return w;
    }

private:
    xcb_connection_t *c_;
    xcb_window_t root_ = 0;
};
