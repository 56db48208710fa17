// Following up the hides and returns asked of a window manager: when a window left as it was
// counts as refused, and that nothing is left to complete once it is cancelled.
#include "platform/hide_follow_up.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {

using platform::HideFollowUp;
using Goal = HideFollowUp::Goal;

class HideFollowUpTest : public ::testing::Test {
protected:
    qint64 now = 1000;
    QHash<HideFollowUp::WindowId, bool> hidden;
    HideFollowUp followUp{[this] { return now; }, {2, 2000}};

    HideFollowUp::Outcome answer(bool final = false)
    {
        return followUp.answered(
            [this](HideFollowUp::WindowId w) -> std::optional<bool> {
                const auto it = hidden.constFind(w);
                return it == hidden.constEnd() ? std::nullopt : std::optional<bool>(*it);
            },
            final);
    }
    // Asks as the backend does when told to.
    bool watch(HideFollowUp::WindowId w, Goal goal)
    {
        const bool ask = followUp.watch(w, goal);
        if (ask)
            followUp.asked();
        return ask;
    }
};

TEST_F(HideFollowUpTest, AHideLeftUndoneIsRefusedAfterTwoAnswersAndTheGrace)
{
    hidden[7] = false;
    EXPECT_TRUE(watch(7, Goal::hidden));
    HideFollowUp::Outcome first = answer();
    EXPECT_TRUE(first.askNow) << "one answer is not enough";
    EXPECT_TRUE(first.refusedHides.isEmpty());
    followUp.asked();
    now += 100;
    HideFollowUp::Outcome second = answer();
    EXPECT_TRUE(second.refusedHides.isEmpty()) << "refused within the grace";
    ASSERT_TRUE(second.askAfterMs);
    EXPECT_EQ(*second.askAfterMs, 1900);
    now += 1900;
    followUp.asked();
    HideFollowUp::Outcome third = answer();
    EXPECT_EQ(third.refusedHides, QList<HideFollowUp::WindowId>{7});
    EXPECT_FALSE(third.askNow);
    EXPECT_FALSE(third.askAfterMs);
    EXPECT_TRUE(followUp.isEmpty());
}

TEST_F(HideFollowUpTest, AWindowThatWentAsAskedOrIsGoneEndsItsFollowUp)
{
    hidden[1] = false;
    hidden[2] = false;
    watch(1, Goal::hidden);
    watch(2, Goal::shown);
    hidden[1] = true;
    hidden.remove(2);
    now += 5000;
    HideFollowUp::Outcome out = answer();
    EXPECT_TRUE(out.refusedHides.isEmpty() && out.refusedReturns.isEmpty());
    // The second was asked for while the first answer was awaited: it is looked at on the next.
    ASSERT_TRUE(out.askNow);
    followUp.asked();
    out = answer();
    EXPECT_TRUE(out.refusedHides.isEmpty() && out.refusedReturns.isEmpty());
    EXPECT_FALSE(out.askNow || out.askAfterMs);
    EXPECT_TRUE(followUp.isEmpty());
}

// Its program maps it again at once: minimised for a moment, in sight at the end.
TEST_F(HideFollowUpTest, AWindowThatComesBackByItselfWithinTheGraceWasRefused)
{
    hidden[6] = false;
    watch(6, Goal::hidden);
    hidden[6] = true;
    EXPECT_TRUE(answer().askNow);
    followUp.asked();
    hidden[6] = false;
    HideFollowUp::Outcome out = answer();
    ASSERT_TRUE(out.askAfterMs);
    now += *out.askAfterMs;
    followUp.asked();
    out = answer();
    EXPECT_EQ(out.refusedHides, QList<HideFollowUp::WindowId>{6});
}

// A return the window manager leaves undone is told apart from a hide.
TEST_F(HideFollowUpTest, AReturnLeftUndoneIsToldAsSuch)
{
    hidden[3] = true;
    watch(3, Goal::shown);
    now += 5000;
    answer();
    followUp.asked();
    const HideFollowUp::Outcome out = answer();
    EXPECT_EQ(out.refusedReturns, QList<HideFollowUp::WindowId>{3});
    EXPECT_TRUE(out.refusedHides.isEmpty());
}

// Asked while an answer is awaited, a window counts from the next answer: the one awaited
// may have been given before the window manager saw the request.
TEST_F(HideFollowUpTest, AWindowAskedWhileAnAnswerIsAwaitedCountsFromTheNext)
{
    hidden[1] = false;
    hidden[2] = false;
    EXPECT_TRUE(watch(1, Goal::hidden));
    EXPECT_FALSE(watch(2, Goal::hidden)) << "one answer at a time";
    now += 5000;
    HideFollowUp::Outcome out = answer();
    EXPECT_TRUE(out.askNow);
    followUp.asked();
    out = answer();
    EXPECT_EQ(out.refusedHides, QList<HideFollowUp::WindowId>{1});
    followUp.asked();
    out = answer();
    EXPECT_EQ(out.refusedHides, QList<HideFollowUp::WindowId>{2});
}

// Cancelled (its application brought back, the session over), a hide never completes later.
TEST_F(HideFollowUpTest, ACancelledOrClearedHideIsNeverRefusedLater)
{
    hidden[1] = false;
    hidden[2] = false;
    hidden[3] = false;
    watch(1, Goal::hidden);
    watch(2, Goal::hidden);
    followUp.cancel(1);
    EXPECT_FALSE(followUp.isWatching(1));
    now += 5000;
    answer();
    followUp.asked();
    followUp.watch(3, Goal::hidden); // waits for the next answer
    followUp.clear();
    const HideFollowUp::Outcome out = answer();
    EXPECT_TRUE(out.refusedHides.isEmpty());
    EXPECT_FALSE(out.askNow);
    EXPECT_FALSE(out.askAfterMs);
    EXPECT_TRUE(followUp.isEmpty());
}

// A manager that never answers: the wait running out stands for every answer, so only the
// grace is left to wait for.
TEST_F(HideFollowUpTest, AWaitThatRanOutStandsForEveryAnswer)
{
    hidden[4] = true;
    watch(4, Goal::shown);
    now += 1000;
    HideFollowUp::Outcome out = answer(true);
    ASSERT_TRUE(out.askAfterMs);
    EXPECT_EQ(*out.askAfterMs, 1000);
    now += 1000;
    followUp.asked();
    out = answer(true);
    EXPECT_EQ(out.refusedReturns, QList<HideFollowUp::WindowId>{4});
}

TEST_F(HideFollowUpTest, AskingAgainTowardsTheOtherGoalReplacesTheFollowUp)
{
    hidden[5] = false;
    watch(5, Goal::hidden);
    EXPECT_EQ(followUp.goalOf(5), Goal::hidden);
    answer();
    watch(5, Goal::shown);
    EXPECT_EQ(followUp.goalOf(5), Goal::shown);
    now += 5000;
    answer();
    followUp.asked();
    const HideFollowUp::Outcome out = answer();
    EXPECT_TRUE(out.refusedHides.isEmpty()) << "in sight as now wanted";
    EXPECT_TRUE(followUp.isEmpty());
}

} // namespace
