#include "platform/guard/relaunch_backoff.h"

#include <algorithm>

namespace guard {

RelaunchBackoff::Duration RelaunchBackoff::ended(TimePoint startedAt, TimePoint endedAt)
{
    if (endedAt - startedAt >= rule_.quickEnd) {
        failedStarts_ = 0;
        return Duration::zero();
    }
    ++failedStarts_;
    const int heldBack = failedStarts_ - rule_.freeRelaunches;
    if (heldBack <= 0)
        return Duration::zero();
    waited_ = true;
    // Doubled for each start held back before, without overflowing on a long run of them.
    Duration wait = rule_.firstWait;
    for (int i = 1; i < heldBack && wait < rule_.longestWait; ++i)
        wait *= 2;
    return std::min(wait, rule_.longestWait);
}

bool RelaunchBackoff::takeTelling()
{
    if (!waited_ || told_)
        return false;
    told_ = true;
    return true;
}

} // namespace guard
