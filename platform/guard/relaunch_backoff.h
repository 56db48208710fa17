#pragma once

#include <chrono>

namespace guard {

// When the guard starts the program again after it ended. A program that ends within a few
// seconds of its start did not start (a crash at its first window, a library missing):
// starting it again at once only makes it flicker, again and again, and enforces nothing.
//
// The rule: a start whose program ended within `quickEnd` counts as a failed start. The first
// `freeRelaunches` failed starts in a row are started again at the guard's usual pace; from
// the next one on the guard waits `firstWait`, twice as long after each further failed
// start, at most `longestWait`. A program that ran for `quickEnd` or longer clears the count,
// so a later kill is met at once again. The first wait is told to the user, once.
class RelaunchBackoff {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::milliseconds;

    struct Rule {
        Duration quickEnd = std::chrono::seconds(10);
        int freeRelaunches = 3;
        Duration firstWait = std::chrono::seconds(15);
        Duration longestWait = std::chrono::minutes(5);
    };

    RelaunchBackoff() = default;
    explicit RelaunchBackoff(Rule rule) : rule_(rule) {}

    // The program the guard started at `startedAt` was found ended at `endedAt`: how much
    // longer than its usual pace the guard waits before it starts the program again.
    Duration ended(TimePoint startedAt, TimePoint endedAt);
    // True once, after the first start that is held back; false before and ever after.
    bool takeTelling();
    int failedStarts() const { return failedStarts_; }

private:
    Rule rule_;
    int failedStarts_ = 0;
    bool waited_ = false;
    bool told_ = false;
};

} // namespace guard
