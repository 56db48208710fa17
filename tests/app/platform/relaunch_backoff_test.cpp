/*
 * Feeds sequences of program lifetimes through RelaunchBackoff and checks the delay it returns
 * before the next start and when the user is told. Time is simulated, so nothing sleeps: each
 * round hands ended() the start and end of one life, may then read takeTelling(), and moves the
 * clock past the wait. One backoff object serves a whole case, because the count of quick ends
 * carries over from one end to the next.
 */
#include "platform/guard/relaunch_backoff.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using guard::RelaunchBackoff;
using std::chrono::milliseconds;
using std::chrono::seconds;

// The three lists run in parallel by index, so waits needs an entry for each life. An empty told
// means the case leaves the telling unchecked.
struct Case {
    const char *name;
    // How long each program the guard started ran before it was found ended, in order.
    std::vector<milliseconds> lives;
    // How long the guard holds back each next start.
    std::vector<milliseconds> waits;
    // Whether the user is told, after each end.
    std::vector<bool> told;
};

} // namespace

TEST(RelaunchBackoff, HoldsBackAProgramThatKeepsEndingAtItsStartAndTellsOnce)
{
    // These values pin the bound: 9999 ms still counts as a quick end, while 10 s counts as a run
    // and clears the count.
    const milliseconds quick(300), dies(9999), lived(seconds(10)), none(0);
    const Case cases[] = {
        {"a program killed now and then is started again at once",
         {lived, seconds(600), lived, lived},
         {none, none, none, none},
         {false, false, false, false}},
        {"three quick ends are started again at once, the fourth waits",
         {quick, quick, quick, quick},
         {none, none, none, seconds(15)},
         {false, false, false, true}},
        {"just under the bound counts as quick", {dies, dies, dies, dies}, {none, none, none, seconds(15)}, {}},
        {"each further quick end waits twice as long, at most five minutes",
         {quick, quick, quick, quick, quick, quick, quick, quick, quick, quick, quick},
         {none, none, none, seconds(15), seconds(30), seconds(60), seconds(120), seconds(240), seconds(300),
          seconds(300), seconds(300)},
         {false, false, false, true, false, false, false, false, false, false, false}},
        {"a program that ran clears the count",
         {quick, quick, quick, lived, quick, quick, quick, quick},
         {none, none, none, none, none, none, none, seconds(15)},
         {}},
        {"after a wait, a run clears it and a new run of quick ends is told no more",
         {quick, quick, quick, quick, quick, lived, quick, quick, quick, quick},
         {none, none, none, seconds(15), seconds(30), none, none, none, none, seconds(15)},
         {false, false, false, true, false, false, false, false, false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RelaunchBackoff backoff;
        // A clock of the test's own: each program starts where the last wait ended.
        RelaunchBackoff::TimePoint now{};
        for (size_t i = 0; i < c.lives.size(); ++i) {
            SCOPED_TRACE(i);
            const RelaunchBackoff::TimePoint started = now;
            now += c.lives[i];
            const milliseconds wait = backoff.ended(started, now);
            EXPECT_EQ(wait, c.waits[i]);
            if (!c.told.empty())
                EXPECT_EQ(backoff.takeTelling(), c.told[i]);
            // The gap after the wait must not count as life. With lives of 9999 ms, measuring from
            // start to start would give about 13 s and miss the quick ends.
            now += wait + seconds(3);
        }
    }
}
