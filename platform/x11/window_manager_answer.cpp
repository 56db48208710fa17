/*
 * Asks the window manager for frame extents on a private window and times the wait. `ask` creates
 * that window on first use, sends the request and restarts the timer; the caller passes property
 * changes to `isAnswer` and calls `stopWaiting` on a match, or else `onTimeout` runs.
 */
#include "platform/x11/window_manager_answer.h"

namespace platform {

WindowManagerAnswer::WindowManagerAnswer(xcb_connection_t *c, xcb_window_t root, xcb_atom_t requestFrameExtents,
                                         xcb_atom_t frameExtents, std::function<void()> onTimeout)
    : c_(c), root_(root), requestFrameExtents_(requestFrameExtents), frameExtents_(frameExtents)
{
    timeout_.setSingleShot(true);
    timeout_.setInterval(kTimeoutMs);
    QObject::connect(&timeout_, &QTimer::timeout, std::move(onTimeout));
}

void WindowManagerAnswer::ask()
{
    if (window_ == XCB_WINDOW_NONE) {
        // The window is never mapped. It listens for property changes because that is how the
        // answer arrives.
        window_ = xcb_generate_id(c_);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    }
    xcb_client_message_event_t ask{};
    ask.response_type = XCB_CLIENT_MESSAGE;
    ask.format = 32;
    ask.window = window_;
    ask.type = requestFrameExtents_;
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&ask));
    // Flushed before the timer starts, so the wait does not run while the request sits in xcb's
    // buffer.
    xcb_flush(c_);
    timeout_.start();
}

} // namespace platform
