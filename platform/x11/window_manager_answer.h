#pragma once

#include <QTimer>
#include <functional>
#include <xcb/xcb.h>

namespace platform {

// A question the window manager answers once it has handled everything sent before it: a
// frame-extents request for a small window of the program's own, answered by setting the
// window's frame extents. A window manager that never answers it (kwin) is given up on after
// a wait, and `onTimeout` runs.
class WindowManagerAnswer {
public:
    // The wait for an answer.
    static constexpr int kTimeoutMs = 1000;

    WindowManagerAnswer(xcb_connection_t *c, xcb_window_t root, xcb_atom_t requestFrameExtents, xcb_atom_t frameExtents,
                        std::function<void()> onTimeout);

    // Sends the question (the window made the first time) and starts the wait.
    void ask();
    // Whether the window is the one the answer comes on.
    bool owns(xcb_window_t window) const { return window_ != XCB_WINDOW_NONE && window == window_; }
    // Whether a property change on the server is the answer.
    bool isAnswer(xcb_window_t window, xcb_atom_t property) const { return owns(window) && property == frameExtents_; }
    // The answer came: the wait ends.
    void stopWaiting() { timeout_.stop(); }

private:
    xcb_connection_t *c_;
    xcb_window_t root_;
    xcb_atom_t requestFrameExtents_;
    xcb_atom_t frameExtents_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    QTimer timeout_;
};

} // namespace platform
