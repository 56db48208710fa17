/*
 * Judges whether windows hid or came back as asked, from counted answers and elapsed time. A
 * window enters through `watch`, is weighed on each `answered`, and leaves with a verdict or when
 * it is gone. Requests made during a pending answer wait in `meanwhile_` and join `watched_` when
 * that answer has been handled, so a window is in at most one of the two maps. The caller must
 * report each question with `asked`, or new windows would be credited with an answer sent before
 * them.
 */
#include "platform/hide_follow_up.h"

#include <algorithm>
#include <utility>

namespace platform {

HideFollowUp::HideFollowUp(std::function<qint64()> nowMs, Settings settings)
    : nowMs_(std::move(nowMs)), settings_(settings)
{}

bool HideFollowUp::watch(WindowId window, Goal goal)
{
    // The same goal asked again keeps its count and start time, so repeated requests cannot put
    // off the verdict.
    const auto known = watched_.constFind(window);
    if (known != watched_.constEnd() && known->goal == goal)
        return false;
    const auto later = meanwhile_.find(window);
    if (later != meanwhile_.end()) {
        later->goal = goal;
        return false;
    }
    Watch fresh;
    fresh.goal = goal;
    fresh.since = nowMs_();
    // The pending answer may predate this request, so the window leaves `watched_`, where that
    // answer would count for it.
    if (awaiting_) {
        watched_.remove(window);
        meanwhile_.insert(window, fresh);
        return false;
    }
    watched_.insert(window, fresh);
    return true;
}

void HideFollowUp::cancel(WindowId window)
{
    watched_.remove(window);
    meanwhile_.remove(window);
}

void HideFollowUp::clear()
{
    // `awaiting_` stays set: an answer may still be on its way, and windows watched before it
    // arrives must not count it.
    watched_.clear();
    meanwhile_.clear();
}

bool HideFollowUp::isWatching(WindowId window) const
{
    return watched_.contains(window) || meanwhile_.contains(window);
}

std::optional<HideFollowUp::Goal> HideFollowUp::goalOf(WindowId window) const
{
    if (const auto it = meanwhile_.constFind(window); it != meanwhile_.constEnd())
        return it->goal;
    if (const auto it = watched_.constFind(window); it != watched_.constEnd())
        return it->goal;
    return std::nullopt;
}

HideFollowUp::Outcome HideFollowUp::answered(const std::function<std::optional<bool>(WindowId)> &isHidden, bool final)
{
    Outcome out;
    awaiting_ = false;
    const qint64 now = nowMs_();
    bool answersWanted = false;
    qint64 graceLeft = 0;
    for (auto it = watched_.begin(); it != watched_.end();) {
        const std::optional<bool> hidden = isHidden(it.key());
        if (!hidden) {
            it = watched_.erase(it);
            continue;
        }
        // Judged only at the end: a window that went as asked and came back by itself within
        // the grace (its program maps it again) was refused too.
        const bool asWanted = *hidden == (it->goal == Goal::hidden);
        // With two answers required, the first leaves the count at 1 and asks again; a final
        // answer fills the count at once, so only the grace can still delay the verdict.
        it->answers = final ? settings_.answersBeforeRefused : it->answers + 1;
        if (it->answers < settings_.answersBeforeRefused) {
            answersWanted = true;
            ++it;
            continue;
        }
        // Asked at 1000 with a grace of 2000, a window seen at 2500 has 500 left. The longest
        // remainder is kept, so one later question covers every window.
        const qint64 left = it->since + settings_.graceMs - now;
        if (left > 0) {
            graceLeft = std::max(graceLeft, left);
            ++it;
            continue;
        }
        if (!asWanted)
            (it->goal == Goal::hidden ? out.refusedHides : out.refusedReturns).append(it.key());
        it = watched_.erase(it);
    }
    answersWanted = answersWanted || !meanwhile_.isEmpty();
    // Merged only after the loop, so this answer is not counted for them.
    for (auto it = meanwhile_.cbegin(); it != meanwhile_.cend(); ++it)
        watched_.insert(it.key(), it.value());
    meanwhile_.clear();
    if (answersWanted || (!watched_.isEmpty() && graceLeft == 0))
        out.askNow = true;
    else if (!watched_.isEmpty())
        out.askAfterMs = graceLeft;
    return out;
}

} // namespace platform
