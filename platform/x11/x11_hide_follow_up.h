#pragma once

#include "platform/hide_follow_up.h"
#include "platform/x11/window_manager_answer.h"

#include <functional>
#include <optional>
#include <xcb/xcb.h>

class QObject;

namespace platform {

// The follow-up of hides (and returns) on an X display: each window asked for is looked at
// once the window manager has answered a frame-extents request sent after it, or, with a
// window manager that never answers, once the wait and the grace have run out.
class X11HideFollowUp {
public:
    struct Hooks {
        // A window's hidden state now; nothing when the window is gone.
        std::function<std::optional<bool>(xcb_window_t)> isHidden;
        // What the window manager left undone, told after each answer (also when nothing was).
        std::function<void(const HideFollowUp::Outcome &)> refused;
        // The display went away: nothing is asked any more.
        std::function<bool()> connectionLost;
    };

    // `context` is what the later looks are timed on.
    X11HideFollowUp(xcb_connection_t *c, xcb_window_t root, xcb_atom_t requestFrameExtents, xcb_atom_t frameExtents,
                    QObject *context, Hooks hooks);

    // Follows the window towards `goal`, asking the window manager for an answer if none is
    // awaited yet.
    void watch(xcb_window_t window, HideFollowUp::Goal goal);
    void cancel(xcb_window_t window) { followUp_.cancel(window); }
    std::optional<HideFollowUp::Goal> goalOf(xcb_window_t window) const { return followUp_.goalOf(window); }
    bool isEmpty() const { return followUp_.isEmpty(); }

    bool owns(xcb_window_t window) const { return answer_.owns(window); }
    bool isAnswer(xcb_window_t window, xcb_atom_t property) const { return answer_.isAnswer(window, property); }
    // The window manager answered (or, `timedOut`, its wait ran out).
    void answered(bool timedOut = false);

private:
    void ask();

    QObject *context_;
    Hooks hooks_;
    HideFollowUp followUp_;
    WindowManagerAnswer answer_;
    // The last wait for an answer ran out: this window manager does not answer (kwin), so a
    // grace that ends is looked at without asking again, and what it left undone is mended
    // within the grace.
    bool answersTimeOut_ = false;
};

} // namespace platform
