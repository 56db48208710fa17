/*
 * Checks the pure geometry behind the analog clock: the angles of the hands, the layout of the
 * face for a given size, and the share of the ring that is still filled. Angles are in degrees,
 * clockwise from twelve. The hands, the widths and the remaining fraction are tested from tables
 * of cases, the rest at chosen sizes and values. Nothing is drawn and no running clock is read, so
 * each result depends on its inputs alone.
 */
#include "core/analog_clock_math.h"
#include "core/clock_face.h"
#include "core/clock_hands.h"

#include <QDateTime>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// A time of day on the 24-hour clock and the angles expected for it.
struct HandsCase {
    int hour, minute, second;
    double hourDegrees, minuteDegrees;
};

class ClockHandsAt : public ::testing::TestWithParam<HandsCase> {};

TEST_P(ClockHandsAt, GivesAnglesFromTwelveClockwise)
{
    const HandsCase c = GetParam();
    const ClockHands h = ClockHands::at(c.hour, c.minute, c.second);
    EXPECT_DOUBLE_EQ(h.hourDegrees, c.hourDegrees);
    EXPECT_DOUBLE_EQ(h.minuteDegrees, c.minuteDegrees);
}

// At 15:30:30 the minute hand is at 30 * 6 + 30 * 0.1 = 183, and the hour hand at 3 * 30 + 30.5 *
// 0.5 = 105.25. Hours wrap at twelve, so 0 and 12 both give 0, while 23:59:59 stays just short of
// a full turn.
INSTANTIATE_TEST_SUITE_P(Times, ClockHandsAt,
                         ::testing::Values(HandsCase{15, 30, 30, 105.25, 183}, // seconds move the minute hand
                                           HandsCase{0, 0, 0, 0, 0}, HandsCase{12, 0, 0, 0, 0},
                                           HandsCase{3, 0, 0, 90, 0}, HandsCase{9, 45, 0, 292.5, 270},
                                           HandsCase{23, 59, 59, 359.99166666666667, 359.9}),
                         [](const auto &info) {
                             // GoogleTest wants unique names of letters and digits, so the time is
                             // spelled out, as in At15h30m30s.
                             const HandsCase &c = info.param;
                             return "At" + std::to_string(c.hour) + "h" + std::to_string(c.minute) + "m"
                                    + std::to_string(c.second) + "s";
                         });

// One moment read in two zones: noon in UTC is 15:30 in Tehran. The half-hour offset would show up
// an implementation that shifts by whole hours only.
TEST(ClockHands, ReadsTheWallClockOfTheGivenZone)
{
    const QTimeZone tehran("Asia/Tehran"); // UTC+3:30, no daylight saving since 2022
    const Instant moment = instant::fromDateTime(QDateTime(QDate(2025, 6, 1), QTime(12, 0, 0), QTimeZone::utc()));
    EXPECT_EQ(ClockHands::at(moment, QTimeZone::utc()), ClockHands::at(12, 0, 0));
    EXPECT_EQ(ClockHands::at(moment, tehran), ClockHands::at(15, 30, 0));
}

TEST(ClockFace, LargeFacesShowFourNumeralsAndEightMarks)
{
    // 120 is the smallest size that still has numerals; the next test takes 119.9, just below it.
    const ClockFace f = ClockFace::forSize(120);
    const QList<ClockMark> marks = f.marks();
    ASSERT_EQ(marks.size(), 12);
    for (const ClockMark &m : marks) {
        // Hours divisible by three carry the numerals, which are 12, 3, 6 and 9.
        EXPECT_EQ(m.isNumeral, m.hour % 3 == 0) << m.hour;
        if (m.isNumeral) {
            EXPECT_DOUBLE_EQ(m.numeralDistance, 0.8 * f.faceRadius);
        } else {
            EXPECT_DOUBLE_EQ(m.from, 0.86 * f.faceRadius);
            EXPECT_DOUBLE_EQ(m.to, 0.93 * f.faceRadius);
        }
    }
}

TEST(ClockFace, SmallFacesShowTwelveMarksWithLongerMainOnes)
{
    const ClockFace f = ClockFace::forSize(119.9);
    for (const ClockMark &m : f.marks()) {
        EXPECT_FALSE(m.isNumeral) << m.hour;
        // The main marks reach further inwards, starting at 0.8 of the radius instead of 0.86,
        // while all of them end at 0.93.
        EXPECT_DOUBLE_EQ(m.from, (m.hour % 3 == 0 ? 0.8 : 0.86) * f.faceRadius) << m.hour;
        EXPECT_DOUBLE_EQ(m.to, 0.93 * f.faceRadius) << m.hour;
    }
}

TEST(ClockFace, RadiiLeaveAGapBetweenFaceAndRing)
{
    const ClockFace f = ClockFace::forSize(200);
    EXPECT_DOUBLE_EQ(f.ringWidth, 10);
    // The radius runs to the middle of the ring's stroke: 95 plus half the width of 10 is 100,
    // half of the size, so the ring just touches the edge.
    EXPECT_DOUBLE_EQ(f.ringRadius, 95);
    EXPECT_DOUBLE_EQ(f.faceRadius, 84);
    // Gap between the face and the ring's inner edge: 0.03 of the size.
    EXPECT_NEAR(f.ringRadius - f.ringWidth / 2 - f.faceRadius, 6, 1e-9);
    EXPECT_DOUBLE_EQ(f.hourHandLength, 42);
    EXPECT_DOUBLE_EQ(f.minuteHandLength, 0.72 * 84);
    EXPECT_DOUBLE_EQ(f.numeralFontSize, 20);
}

// A face size and the line widths expected at that size.
struct WidthCase {
    double size, mark, hourHand, minuteHand;
};

class ClockFaceWidths : public ::testing::TestWithParam<WidthCase> {};

TEST_P(ClockFaceWidths, NeverFallBelowTheirMinimums)
{
    const WidthCase c = GetParam();
    const ClockFace f = ClockFace::forSize(c.size);
    EXPECT_DOUBLE_EQ(f.markWidth, c.mark);
    EXPECT_DOUBLE_EQ(f.hourHandWidth, c.hourHand);
    EXPECT_DOUBLE_EQ(f.minuteHandWidth, c.minuteHand);
    // The centre dot's radius equals the hour hand's width, so it covers the hand where it turns.
    EXPECT_DOUBLE_EQ(f.centreDotRadius, c.hourHand);
}

// Sizes 20 and 60 give the same widths because the minimums hold there. At 400 the widths follow
// the size: 0.008, 0.03 and 0.018 of it give 3.2, 12 and 7.2.
INSTANTIATE_TEST_SUITE_P(Sizes, ClockFaceWidths,
                         ::testing::Values(WidthCase{20, 1, 2.5, 2.0}, WidthCase{60, 1, 2.5, 2.0},
                                           WidthCase{400, 3.2, 12, 7.2}),
                         [](const auto &info) { return "Size" + std::to_string(int(info.param.size)); });

struct FractionCase {
    double remaining, total, fraction;
};

class RemainingFraction : public ::testing::TestWithParam<FractionCase> {};

// The result must stay between 0 and 1 whatever comes in: 5000 of 3600 gives 1, and -10 gives 0. A
// total that is zero, negative or not a number gives 0 as well.
TEST_P(RemainingFraction, IsTheShareStillAheadWithinZeroAndOne)
{
    const FractionCase c = GetParam();
    EXPECT_DOUBLE_EQ(analogClock::remainingFraction(c.remaining, c.total), c.fraction);
}

// NaN compares false with everything, so an ordinary range check can let it through; it gets cases
// of its own.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Cases, RemainingFraction,
                         ::testing::Values(FractionCase{3600, 3600, 1},                             // before the start
                                           FractionCase{5000, 3600, 1},                             // clamped
                                           FractionCase{900, 3600, 0.25}, FractionCase{0, 3600, 0}, // over
                                           FractionCase{-10, 3600, 0},                              // past the end
                                           FractionCase{0, 0, 0},                                   // empty plan
                                           FractionCase{100, 0, 0},                                 // all durations 0
                                           FractionCase{100, -5, 0}, FractionCase{kNaN, 3600, 0},
                                           FractionCase{100, kNaN, 0}),
                         [](const auto &info) { return "Case" + std::to_string(info.index); });

// The sweep is the share times 360, so 0.25 gives 90. Shares outside 0 to 1 are held at the ends,
// and NaN draws no arc.
TEST(ArcSweep, CoversTheShareOfTheRingFromTwelve)
{
    EXPECT_DOUBLE_EQ(analogClock::arcSweepDegrees(0), 0);
    EXPECT_DOUBLE_EQ(analogClock::arcSweepDegrees(-0.5), 0);
    EXPECT_DOUBLE_EQ(analogClock::arcSweepDegrees(kNaN), 0);
    EXPECT_DOUBLE_EQ(analogClock::arcSweepDegrees(0.25), 90); // 12 to 3 o'clock
    EXPECT_DOUBLE_EQ(analogClock::arcSweepDegrees(1), 360);
    EXPECT_DOUBLE_EQ(analogClock::arcSweepDegrees(1.7), 360);
}

} // namespace
