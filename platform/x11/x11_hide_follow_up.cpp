#include "platform/x11/x11_hide_follow_up.h"

#include <QDeadlineTimer>
#include <QTimer>

namespace platform {

X11HideFollowUp::X11HideFollowUp(xcb_connection_t *c, xcb_window_t root, xcb_atom_t requestFrameExtents,
                                 xcb_atom_t frameExtents, QObject *context, Hooks hooks)
    : context_(context), hooks_(std::move(hooks)),
      followUp_([] { return QDeadlineTimer::current().deadline(); }, HideFollowUp::Settings{}),
      answer_(c, root, requestFrameExtents, frameExtents, [this] {
          if (followUp_.isAwaitingAnswer() && !hooks_.connectionLost()) {
              answersTimeOut_ = true;
              answered(true);
          }
      })
{}

void X11HideFollowUp::watch(xcb_window_t window, HideFollowUp::Goal goal)
{
    if (followUp_.watch(window, goal))
        ask();
}

// The window manager handles what it is sent in order: its answer to a frame-extents request
// says it has handled everything sent before.
void X11HideFollowUp::ask()
{
    if (followUp_.isAwaitingAnswer())
        return;
    answer_.ask();
    followUp_.asked();
}

void X11HideFollowUp::answered(bool timedOut)
{
    if (!followUp_.isAwaitingAnswer())
        return;
    answer_.stopWaiting();
    answersTimeOut_ = timedOut;
    const HideFollowUp::Outcome outcome =
        followUp_.answered([this](HideFollowUp::WindowId w) { return hooks_.isHidden(xcb_window_t(w)); }, timedOut);
    hooks_.refused(outcome);
    if (outcome.askNow) {
        ask();
    } else if (outcome.askAfterMs) {
        // Looked at again once the grace is over: a state change meanwhile ends the check.
        QTimer::singleShot(*outcome.askAfterMs, context_, [this] {
            if (hooks_.connectionLost() || followUp_.isEmpty() || followUp_.isAwaitingAnswer())
                return;
            if (answersTimeOut_) {
                followUp_.asked();
                answered(true);
            } else {
                ask();
            }
        });
    }
}

} // namespace platform
