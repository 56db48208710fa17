/*
 * Checks the rules behind a form that edits a profile's timings with sliders. A slider position
 * passes through snap to become a whole value on the slider's grid, withValue puts such a value
 * into a copy of the profile, and valueText and planLengthText word the results in English, German
 * and Persian. The tests work on tables of inputs and expected results and need no window.
 */
#include "core/timing_form.h"
#include "core/timing_slider_spec.h"
#include "tests/core/short_languages.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using shortlanguages::de;
using shortlanguages::en;
using shortlanguages::fa;

// The values go into the timings by position, so the parameters must keep the order of the fields
// there. Lengths are in minutes.
Profile pomodoro(qint64 work, qint64 shortBreak, qint64 longBreak, qint64 before, qint64 cycles)
{
    Profile p(QStringLiteral("p"), SessionMode::pomodoro);
    p.pomodoro = {work, shortBreak, longBreak, before, cycles};
    return p;
}

Profile deep(qint64 total, qint64 every, qint64 breakLength)
{
    Profile p(QStringLiteral("d"), SessionMode::deep);
    p.deep = {total, every, breakLength};
    return p;
}

} // namespace

TEST(TimingForm, SnapRoundsToTheStepThenClamps)
{
    struct Case {
        double position;
        qint64 step, lower, upper, expected;
    };
    // The position is divided by the step, rounded with halves going away from zero, multiplied
    // back and clamped. For example, 22.5 / 15 = 1.5 rounds to 2 and gives 30, and -2.5 gives -3.
    // With step 5 and lower end 1, 2.4 rounds to 0 and the clamp lifts it to 1. A step of 0 acts
    // as 1. As 1e30 does not fit a qint64, the bounds must apply before the conversion, which
    // would otherwise be undefined.
    const Case cases[] = {
        {22.4, 5, 5, 120, 20},
        {22.5, 5, 5, 120, 25},
        {22.6, 5, 5, 120, 25},
        {117.5, 5, 5, 120, 120},
        {2.49, 1, 1, 30, 2},
        {2.5, 1, 1, 30, 3},
        {15.0, 15, 15, 480, 15},
        {22.5, 15, 15, 480, 30},
        {472.5, 15, 15, 480, 480},
        {480.0, 15, 15, 480, 480},
        {17.5, 5, 15, 120, 20},
        {15.0, 5, 15, 120, 15},
        // The grid counts from zero, so a range end off the grid is reached by the clamp.
        {1.0, 5, 1, 12, 1},
        {2.4, 5, 1, 12, 1},
        {12.0, 5, 1, 12, 10},
        {11.9, 5, 1, 12, 10},
        // Far outside the range, and a step below 1.
        {-1e30, 5, 5, 120, 5},
        {1e30, 5, 5, 120, 120},
        {7.4, 0, 1, 30, 7},
        {-2.5, 1, -10, 10, -3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TimingForm::snap(c.position, c.step, c.lower, c.upper), c.expected)
            << c.position << " step " << c.step << " in " << c.lower << ".." << c.upper;
}

TEST(TimingForm, SnapOfAPositionThatIsNotANumberGivesTheLowerEnd)
{
    EXPECT_EQ(TimingForm::snap(std::numeric_limits<double>::quiet_NaN(), 5, 5, 120), 5);
    // Infinity gives the lower end too, unlike the large but finite 1e30, which gives the upper
    // one.
    EXPECT_EQ(TimingForm::snap(std::numeric_limits<double>::infinity(), 5, 5, 120), 5);
}

TEST(TimingForm, SlidersOfEachModeInOrderWithTheirGrids)
{
    // The numbers are lower end, upper end and step, and the flag marks a plain count, not a
    // duration. The list order is checked as well.
    const QList<TimingSliderSpec> expectedPomodoro{
        {TimingField::workMinutes, 5, 120, 5, false},
        {TimingField::shortBreakMinutes, 1, 30, 1, false},
        {TimingField::longBreakMinutes, 5, 60, 5, false},
        {TimingField::totalCycles, 1, 12, 1, true},
    };
    const QList<TimingSliderSpec> expectedDeep{
        {TimingField::totalMinutes, 15, 480, 15, false},
        {TimingField::breakEveryMinutes, 15, 120, 5, false},
        {TimingField::breakMinutes, 1, 20, 1, false},
    };
    EXPECT_EQ(TimingForm::sliders(SessionMode::pomodoro), expectedPomodoro);
    EXPECT_EQ(TimingForm::sliders(SessionMode::deep), expectedDeep);
    // A new profile's timings lie inside every range and on every grid.
    const Profile fresh(QStringLiteral("new"), SessionMode::pomodoro);
    for (SessionMode mode : sessionMode::allCases())
        for (const TimingSliderSpec &s : TimingForm::sliders(mode)) {
            // Snapping a value that is in range and on the grid returns it unchanged, so equality
            // proves both. The one profile serves both modes because it holds the timings of each.
            const qint64 v = TimingForm::value(fresh, s.field);
            EXPECT_EQ(TimingForm::snap(double(v), s.step, s.lower, s.upper), v);
        }
}

TEST(TimingForm, WithValueChangesOnlyThatField)
{
    Profile base = pomodoro(25, 5, 15, 4, 4);
    base.deep = {180, 60, 5};
    base.allowedDomains = {QStringLiteral("example.org")};
    const TimingField fields[] = {TimingField::workMinutes,      TimingField::shortBreakMinutes,
                                  TimingField::longBreakMinutes, TimingField::totalCycles,
                                  TimingField::totalMinutes,     TimingField::breakEveryMinutes,
                                  TimingField::breakMinutes};
    for (TimingField changed : fields) {
        // 999 lies above the upper end of every slider, so this also shows that withValue stores
        // what it is given without clamping. Callers have to snap first.
        const Profile after = TimingForm::withValue(base, changed, 999);
        for (TimingField f : fields)
            EXPECT_EQ(TimingForm::value(after, f), f == changed ? 999 : TimingForm::value(base, f));
        // No slider edits this field, so the loop over the fields would not notice a change to it.
        EXPECT_EQ(after.pomodoro.cyclesBeforeLongBreak, 4);
        EXPECT_EQ(after.id, base.id);
        EXPECT_EQ(after.allowedDomains, base.allowedDomains);
        EXPECT_EQ(after.mode, base.mode);
    }
}

TEST(TimingForm, ValueTextsOfCountsAndDurations)
{
    struct Case {
        qint64 value;
        bool isCount;
        const char16_t *en, *de, *fa;
    };
    // Counts get digits only. Durations split at 60, so 195 = 3 * 60 + 15 shows both parts, while
    // whole hours such as 480 drop the minutes. Persian also uses its own digits.
    const Case cases[] = {
        {4, true, u"4", u"4", u"۴"},
        {12, true, u"12", u"12", u"۱۲"},
        {25, false, u"25 min", u"25 Min.", u"۲۵ دقیقه"},
        {60, false, u"1 hr", u"1 Std.", u"۱ ساعت"},
        {195, false, u"3 hr 15 min", u"3 Std. 15 Min.", u"۳ ساعت و ۱۵ دقیقه"},
        {480, false, u"8 hr", u"8 Std.", u"۸ ساعت"},
        {3, false, u"3 min", u"3 Min.", u"۳ دقیقه"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TimingForm::valueText(en, c.value, c.isCount), QString::fromUtf16(c.en));
        EXPECT_EQ(TimingForm::valueText(de, c.value, c.isCount), QString::fromUtf16(c.de));
        EXPECT_EQ(TimingForm::valueText(fa, c.value, c.isCount), QString::fromUtf16(c.fa));
    }
}

TEST(TimingForm, PlanLengthTextsOfBothModes)
{
    struct Case {
        Profile profile;
        const char16_t *en, *de, *fa;
    };
    // In pomodoro mode the break after the last cycle counts only if it is a long one: two cycles
    // give 25 + 5 + 25 = 55, while four give 100 + 3 * 5 + 15 = 130, or 2:10. Twelve cycles of 50
    // give 600 + 9 * 10 + 3 * 30 = 780, or 13:00. In deep mode the total already includes the
    // breaks. Below 60 minutes the text is in words, from 60 on it is h:mm, and hours run past 24.
    const Case cases[] = {
        {pomodoro(25, 5, 15, 4, 4), u"2:10", u"2:10", u"۲:۱۰"},
        {deep(180, 60, 5), u"3:00", u"3:00", u"۳:۰۰"},
        {deep(15, 60, 5), u"15 min", u"15 Min.", u"۱۵ دقیقه"},
        {pomodoro(25, 5, 15, 4, 2), u"55 min", u"55 Min.", u"۵۵ دقیقه"},
        {pomodoro(20, 19, 15, 4, 2), u"59 min", u"59 Min.", u"۵۹ دقیقه"},
        {deep(60, 60, 5), u"1:00", u"1:00", u"۱:۰۰"},
        {pomodoro(25, 10, 15, 4, 2), u"1:00", u"1:00", u"۱:۰۰"},
        {pomodoro(25, 5, 15, 4, 3), u"1:25", u"1:25", u"۱:۲۵"},
        {deep(125, 60, 5), u"2:05", u"2:05", u"۲:۰۵"},
        {pomodoro(50, 10, 30, 4, 12), u"13:00", u"13:00", u"۱۳:۰۰"},
        {pomodoro(120, 30, 60, 4, 12), u"31:30", u"31:30", u"۳۱:۳۰"},
        {deep(480, 120, 20), u"8:00", u"8:00", u"۸:۰۰"},
        // A hand-edited file: a total of 0 still plans one minute.
        {deep(0, 60, 5), u"1 min", u"1 Min.", u"۱ دقیقه"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TimingForm::planLengthText(en, c.profile), QString::fromUtf16(c.en));
        EXPECT_EQ(TimingForm::planLengthText(de, c.profile), QString::fromUtf16(c.de));
        EXPECT_EQ(TimingForm::planLengthText(fa, c.profile), QString::fromUtf16(c.fa));
    }
}

TEST(TimingForm, PlanLengthFollowsOnlyTheChosenMode)
{
    Profile p = pomodoro(25, 5, 15, 4, 4);
    p.deep = {125, 60, 5};
    // planLength is in seconds. The profile holds timings for both modes, and changing mode alone
    // switches the result from 130 to 125 minutes.
    EXPECT_DOUBLE_EQ(TimingForm::planLength(p), 130 * 60.0);
    p.mode = SessionMode::deep;
    EXPECT_DOUBLE_EQ(TimingForm::planLength(p), 125 * 60.0);
}
