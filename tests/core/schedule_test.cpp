/*
 * Checks session plans as lists of segments: how Schedule builds them from settings, how a plan, a
 * start and a moment give a status, which work counts as finished or focused, and how a segment
 * passes through JSON. The plan() helper writes the expected lists in minutes and converts them to
 * the seconds that segments hold. The two parameterised suites compare whole lists, while the
 * status and work tests hand in start and moment as plain numbers, so every boundary can be hit
 * exactly.
 */
#include "core/deep_config.h"
#include "core/pomodoro_config.h"
#include "core/schedule.h"
#include "core/schedule_status.h"
#include "core/segment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using K = SegmentKind;

struct Minutes {
    K kind;
    double minutes;
};

// Multiplies by 60 because a segment's duration is in seconds: {K::work, 25} becomes 1500.
QList<Segment> plan(std::initializer_list<Minutes> items)
{
    QList<Segment> out;
    for (const Minutes &m : items)
        out.append({m.kind, m.minutes * 60});
    return out;
}

struct PomodoroCase {
    // Doubles as the test's name, so it must be unique in its suite and use only letters, digits
    // and underscores, as GoogleTest demands.
    const char *name;
    PomodoroConfig config;
    QList<Segment> expected;
};

// Test names show the case's name, not its bytes.
void PrintTo(const PomodoroCase &c, std::ostream *os)
{
    *os << c.name;
}

class PomodoroPlans : public ::testing::TestWithParam<PomodoroCase> {};

TEST_P(PomodoroPlans, BuildsThePlan)
{
    EXPECT_EQ(Schedule::pomodoro(GetParam().config), GetParam().expected);
}

// The config numbers are work, short break, long break, cycles per long break and number of
// cycles. In {25, 5, 15, 2, 5} cycles 2 and 4 end in the long break, and cycle 5 is last and not a
// multiple of 2, so no break follows it. Values of zero or below count as 1: all zeros give one
// cycle that is also a long-break cycle, hence one minute of work and one of long break.
INSTANTIATE_TEST_SUITE_P(
    Schedule, PomodoroPlans,
    ::testing::Values(
        PomodoroCase{"defaults",
                     {25, 5, 15, 4, 4},
                     plan({{K::work, 25},
                           {K::shortBreak, 5},
                           {K::work, 25},
                           {K::shortBreak, 5},
                           {K::work, 25},
                           {K::shortBreak, 5},
                           {K::work, 25},
                           {K::longBreak, 15}})},
        PomodoroCase{"allZeroClampsToOne", {0, 0, 0, 0, 0}, plan({{K::work, 1}, {K::longBreak, 1}})},
        PomodoroCase{"negativeClampsToOne", {-5, -1, -1, -3, -2}, plan({{K::work, 1}, {K::longBreak, 1}})},
        PomodoroCase{"noBreakAfterLastCycle",
                     {25, 5, 15, 4, 3},
                     plan({{K::work, 25}, {K::shortBreak, 5}, {K::work, 25}, {K::shortBreak, 5}, {K::work, 25}})},
        PomodoroCase{"longBreakEverySecond",
                     {25, 5, 15, 2, 5},
                     plan({{K::work, 25},
                           {K::shortBreak, 5},
                           {K::work, 25},
                           {K::longBreak, 15},
                           {K::work, 25},
                           {K::shortBreak, 5},
                           {K::work, 25},
                           {K::longBreak, 15},
                           {K::work, 25}})},
        PomodoroCase{"longBreakEveryCycle",
                     {10, 5, 20, 1, 2},
                     plan({{K::work, 10}, {K::longBreak, 20}, {K::work, 10}, {K::longBreak, 20}})}),
    [](const auto &info) { return std::string(info.param.name); });

struct DeepCase {
    const char *name;
    DeepConfig config;
    QList<Segment> expected;
};

// Test names show the case's name, not its bytes.
void PrintTo(const DeepCase &c, std::ostream *os)
{
    *os << c.name;
}

class DeepPlans : public ::testing::TestWithParam<DeepCase> {};

TEST_P(DeepPlans, BuildsThePlan)
{
    // Kept in a variable because both the segments and their summed duration are compared.
    const QList<Segment> built = Schedule::deep(GetParam().config);
    EXPECT_EQ(built, GetParam().expected);
    EXPECT_EQ(Schedule::totalDuration(built), Schedule::totalDuration(GetParam().expected));
}

// The config numbers are total, block and pause, and pauses use up the total: in {180, 60, 5} two
// blocks and two pauses take 130 minutes, leaving a last block of 50. A rest no longer than the
// pause joins the block before it: 65 leaves 5, so one block of 65, while 66 leaves 6, a pause of
// 5 and 1 minute of work. A block or pause of zero or less means one unbroken block, and a total
// of zero counts as 1.
INSTANTIATE_TEST_SUITE_P(
    Schedule, DeepPlans,
    ::testing::Values(
        DeepCase{"defaults",
                 {180, 60, 5},
                 plan({{K::work, 60}, {K::lockedBreak, 5}, {K::work, 60}, {K::lockedBreak, 5}, {K::work, 50}})},
        DeepCase{"endsOnFullBlock", {125, 60, 5}, plan({{K::work, 60}, {K::lockedBreak, 5}, {K::work, 60}})},
        DeepCase{"restNoLongerThanBreakJoinsBlock", {65, 60, 5}, plan({{K::work, 65}})},
        DeepCase{"oneMinuteAfterBreak", {66, 60, 5}, plan({{K::work, 60}, {K::lockedBreak, 5}, {K::work, 1}})},
        DeepCase{"shorterThanBlock", {30, 60, 5}, plan({{K::work, 30}})},
        DeepCase{"noBlock", {180, 0, 5}, plan({{K::work, 180}})},
        DeepCase{"noPause", {180, 60, 0}, plan({{K::work, 180}})},
        DeepCase{"negativeBlock", {90, -60, 5}, plan({{K::work, 90}})},
        DeepCase{"zeroTotal", {0, 60, 5}, plan({{K::work, 1}})}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Schedule, HugeHandEditedValuesStayBounded)
{
    // Converting this to seconds in 64-bit arithmetic would overflow, so the limits have to apply
    // before the multiplication.
    const qint64 huge = std::numeric_limits<qint64>::max();
    const QList<Segment> p = Schedule::pomodoro({huge, huge, huge, huge, huge});
    // A cycle adds at most one work segment and one break, hence twice the cycle limit.
    EXPECT_LE(p.size(), 2 * Schedule::kMaxCycles);
    for (const Segment &s : p)
        EXPECT_GT(s.duration, 0);

    // The shortest block and pause cut the capped total into the most pieces, and their sum must
    // still meet the cap exactly.
    const QList<Segment> d = Schedule::deep({huge, 1, 1});
    EXPECT_EQ(Schedule::totalDuration(d), Schedule::kMaxMinutes * 60.0);
    const QList<Segment> d2 = Schedule::deep({huge, huge, huge});
    EXPECT_EQ(Schedule::totalDuration(d2), Schedule::kMaxMinutes * 60.0);
    // The lowest value has no positive counterpart in 64 bits; like other negative blocks it means
    // no split.
    EXPECT_EQ(Schedule::deep({180, std::numeric_limits<qint64>::min(), 5}), plan({{K::work, 180}}));
}

TEST(ScheduleStatus, WalksThePlan)
{
    const QList<Segment> p = plan({{K::work, 25}, {K::shortBreak, 5}, {K::work, 25}});
    const double total = 55 * 60;
    // Not zero, so that mixing up a moment with the time elapsed since the start shows as a
    // failure.
    const Instant t0 = 1000;

    struct Row {
        double elapsed;
        qint64 index;
        K kind;
        double inSegment;
        double remainingTotal;
        bool finished;
    };
    // The segments start at 0, 1500 and 1800 seconds and the plan ends at 3300. From the end on,
    // the index stays on the last segment with both remainders at zero, so it remains a valid
    // index into the plan.
    const Row rows[] = {
        {-50, 0, K::work, 1500, total, false}, // before the start counts as the start
        {0, 0, K::work, 1500, total, false},
        {1499.5, 0, K::work, 0.5, total - 1499.5, false},
        {1500, 1, K::shortBreak, 300, total - 1500, false}, // exact boundary: next segment, full length
        {1800, 2, K::work, 1500, total - 1800, false},
        {total, 2, K::work, 0, 0, true},
        {total + 999, 2, K::work, 0, 0, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.elapsed);
        const ScheduleStatus s = Schedule::status(p, t0, t0 + r.elapsed);
        EXPECT_EQ(s.segmentIndex, r.index);
        EXPECT_EQ(s.kind, r.kind);
        EXPECT_DOUBLE_EQ(s.remainingInSegment, r.inSegment);
        EXPECT_DOUBLE_EQ(s.remainingTotal, r.remainingTotal);
        EXPECT_EQ(s.isFinished, r.finished);
    }
}

TEST(ScheduleStatus, EmptyPlanIsFinishedAndZeroSegmentsAreNeverCurrent)
{
    // With no segments the index is still 0, so a caller must look at isFinished before using it
    // on the plan.
    const ScheduleStatus empty = Schedule::status({}, 0, 10);
    EXPECT_TRUE(empty.isFinished);
    EXPECT_EQ(empty.segmentIndex, 0);
    EXPECT_EQ(empty.kind, K::work);
    EXPECT_FALSE(empty.isLocked());

    // The first segment has no length, so even at the very start the status has moved on to the
    // break.
    const QList<Segment> p{{K::work, 0}, {K::shortBreak, 60}};
    const ScheduleStatus s = Schedule::status(p, 0, 0);
    EXPECT_EQ(s.segmentIndex, 1);
    EXPECT_FALSE(s.isLocked());
}

TEST(ScheduleStatus, LockedOnlyWhileRunning)
{
    // The segments cover seconds 0 to 60, 60 to 120 and 120 to 180; work and the locked break
    // lock, the short break does not.
    const QList<Segment> p = plan({{K::work, 1}, {K::shortBreak, 1}, {K::lockedBreak, 1}});
    EXPECT_TRUE(Schedule::status(p, 0, 10).isLocked());
    EXPECT_FALSE(Schedule::status(p, 0, 70).isLocked());
    EXPECT_TRUE(Schedule::status(p, 0, 130).isLocked());
    EXPECT_FALSE(Schedule::status(p, 0, 180).isLocked()); // finished on a locked kind
}

TEST(ScheduleWork, FinishedWorkCountsBlocksEndingWithinAHundredth)
{
    const QList<Segment> p = plan({{K::work, 25}, {K::shortBreak, 5}, {K::work, 25}});
    EXPECT_TRUE(Schedule::finishedWork(p, 0, 0).isEmpty());
    // The first block ends at 1500: 0.02 seconds before that is still too early, 0.005 is close
    // enough to count.
    EXPECT_EQ(Schedule::finishedWork(p, 0, 1500 - 0.02).size(), 0);
    EXPECT_EQ(Schedule::finishedWork(p, 0, 1500 - 0.005).size(), 1);
    EXPECT_EQ(Schedule::finishedWork(p, 0, 1700).size(), 1); // the break is skipped, not counted
    EXPECT_EQ(Schedule::finishedWork(p, 0, 3300), plan({{K::work, 25}, {K::work, 25}}));
    EXPECT_TRUE(Schedule::finishedWork({}, 0, 100).isEmpty());
}

TEST(ScheduleWork, FocusedSecondsNeverCountsBreaks)
{
    const QList<Segment> p = plan({{K::work, 25}, {K::shortBreak, 5}, {K::work, 25}});
    EXPECT_DOUBLE_EQ(Schedule::focusedSeconds(p, 0, 0), 0);
    EXPECT_DOUBLE_EQ(Schedule::focusedSeconds(p, 0, 1700), 1500);
    // Of these 42.5 minutes the first block gives 25 and the second 12.5; the 5 minutes of break
    // between them are left out.
    EXPECT_DOUBLE_EQ(Schedule::focusedSeconds(p, 0, 30 * 60 + 12.5 * 60), 37.5 * 60);
    EXPECT_DOUBLE_EQ(Schedule::focusedSeconds(p, 0, 1e9), 3000);
    // A moment before the start gives zero, not a negative amount.
    EXPECT_DOUBLE_EQ(Schedule::focusedSeconds(p, 100, 50), 0);
}

TEST(SegmentJson, RoundTripAndStrictKinds)
{
    // Half a second shows that fractions of a duration survive the file.
    const Segment s{K::lockedBreak, 299.5};
    Segment back;
    ASSERT_TRUE(fromJson(toJson(s), back));
    EXPECT_EQ(back, s);

    // In turn: a kind with the wrong case, no duration, a duration given as text, no kind, and an
    // array where an object belongs.
    const char *bad[] = {R"({"kind":"Work","duration":60})", R"({"kind":"work"})", R"({"kind":"work","duration":"60"})",
                         R"({"duration":60})", R"(["work",60])"};
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        // One of the texts is an array, and doc.object() would turn it into an empty object, so
        // the refusal would no longer be about the array.
        const QJsonValue v = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        EXPECT_FALSE(fromJson(v, back));
    }
}

} // namespace
