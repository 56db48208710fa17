#pragma once

#include <QHash>
#include <QList>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace platform {

// Follows up hides (and returns) the window manager or compositor is asked for: it answers
// when it likes, may change a window's state a moment after handling the request (once its
// animation has run), may not act at all, and the window's program may undo it. A window is
// looked at once the manager has answered `answersBeforeRefused` requests sent after it and
// `graceMs` have passed since it was asked; not as wanted then, the request was refused.
//
// The backend asks for an answer when `watch` or `answered` says so, and calls `answered` when
// it comes (or its wait ran out). Nothing here touches a display; time comes from `nowMs`.
class HideFollowUp {
public:
    using WindowId = quint64;
    enum class Goal { hidden, shown };

    struct Settings {
        int answersBeforeRefused = 2;
        qint64 graceMs = 2000;
    };

    struct Outcome {
        // Windows left in sight though asked to hide.
        QList<WindowId> refusedHides;
        // Windows left hidden though asked back.
        QList<WindowId> refusedReturns;
        // Ask the manager for another answer now.
        bool askNow = false;
        // Else, when windows still wait for their grace: ask again after this long.
        std::optional<qint64> askAfterMs;
    };

    HideFollowUp(std::function<qint64()> nowMs, Settings settings);

    // Starts following a window towards `goal`, replacing a follow-up towards the other goal.
    // Returns whether an answer must be asked for now (none is awaited yet).
    bool watch(WindowId window, Goal goal);
    // The backend asked the manager for an answer.
    void asked() { awaiting_ = true; }
    // The window is no longer followed (its application was brought back, the window is gone).
    void cancel(WindowId window);
    // Nothing is followed any more: a session's end leaves no hide to complete after it.
    void clear();

    bool isWatching(WindowId window) const;
    std::optional<Goal> goalOf(WindowId window) const;
    bool isAwaitingAnswer() const { return awaiting_; }
    bool isEmpty() const { return watched_.isEmpty() && meanwhile_.isEmpty(); }

    // The manager answered (or its wait ran out, `final`: no later answer is worth waiting for).
    // `isHidden` tells a window's state now; nothing when the window is gone.
    Outcome answered(const std::function<std::optional<bool>(WindowId)> &isHidden, bool final = false);

private:
    struct Watch {
        Goal goal = Goal::hidden;
        int answers = 0;
        qint64 since = 0;
    };
    std::function<qint64()> nowMs_;
    Settings settings_;
    QHash<WindowId, Watch> watched_;
    // Asked while an answer was awaited: it counts from the next answer, which the manager
    // gives only once it has handled these requests too.
    QHash<WindowId, Watch> meanwhile_;
    bool awaiting_ = false;
};

} // namespace platform
