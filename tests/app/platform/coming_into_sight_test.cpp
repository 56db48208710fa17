// Applications come into sight wait for the window manager's answer to be judged, each with
// whether the user reached for it meanwhile.
#include "platform/x11/coming_into_sight.h"

#include <gtest/gtest.h>

namespace {

using platform::ComingIntoSight;
using Judged = QHash<qint32, bool>;

TEST(ComingIntoSight, AnApplicationIsJudgedAtTheAnswerToTheQuestionSentAfterItCame)
{
    ComingIntoSight sight;
    EXPECT_FALSE(sight.shouldAsk());
    sight.came(7);
    sight.came(8);
    ASSERT_TRUE(sight.shouldAsk());
    sight.asked();
    EXPECT_FALSE(sight.shouldAsk()) << "one question at a time";
    // Came after the question went out: the answer does not cover it.
    sight.came(9);
    sight.reached(8);
    sight.reached(9);
    EXPECT_EQ(sight.answered(), (Judged{{7, false}, {8, true}}));
    ASSERT_TRUE(sight.shouldAsk());
    sight.asked();
    EXPECT_EQ(sight.answered(), (Judged{{9, true}}));
    EXPECT_FALSE(sight.shouldAsk());
}

TEST(ComingIntoSight, NothingIsJudgedWithoutAQuestion)
{
    ComingIntoSight sight;
    sight.came(7);
    EXPECT_EQ(sight.answered(), Judged{});
    // Still waiting for its question.
    EXPECT_TRUE(sight.shouldAsk());
    sight.asked();
    EXPECT_TRUE(sight.isAwaiting());
    // A reach for an application not waiting changes nothing.
    sight.reached(8);
    EXPECT_EQ(sight.answered(), (Judged{{7, false}}));
    EXPECT_FALSE(sight.isAwaiting());
    EXPECT_EQ(sight.answered(), Judged{}) << "an answer told twice";
}

} // namespace
