/*
 * Supplies the timing form with its slider tables, reads and replaces single timings of a profile,
 * and words values and plan lengths for display. A raw slider position goes through snap to become
 * a whole step in range, and withValue then puts such a number into a copy of the profile. Nothing
 * is kept between calls but the constant tables.
 */
#include "core/timing_form.h"

#include "core/schedule.h"
#include "core/timing_slider_spec.h"

#include <algorithm>
#include <cmath>
#include <limits>

const QList<TimingSliderSpec> &TimingForm::sliders(SessionMode mode)
{
    static const QList<TimingSliderSpec> pomodoro{
        {TimingField::workMinutes, 5, 120, 5, false},
        {TimingField::shortBreakMinutes, 1, 30, 1, false},
        {TimingField::longBreakMinutes, 5, 60, 5, false},
        {TimingField::totalCycles, 1, 12, 1, true},
    };
    static const QList<TimingSliderSpec> deep{
        {TimingField::totalMinutes, 15, 480, 15, false},
        {TimingField::breakEveryMinutes, 15, 120, 5, false},
        {TimingField::breakMinutes, 1, 20, 1, false},
    };
    return mode == SessionMode::deep ? deep : pomodoro;
}

qint64 TimingForm::snap(double position, qint64 step, qint64 lower, qint64 upper)
{
    // Also keeps the division below from dividing by zero.
    step = std::max<qint64>(1, step);
    // Neither NaN nor infinity may reach the conversion to an integer, which is undefined for
    // them.
    if (!std::isfinite(position))
        return lower;
    // Far outside any range: clamp before rounding so the product cannot overflow.
    const double limit = double(std::numeric_limits<qint64>::max() / 2);
    // With step 5, position 37 gives 7.4, rounds to 7 and ends at 35, while 37.5 gives 7.5, rounds
    // to 8 and ends at 40.
    const double steps = std::round(std::clamp(position, -limit, limit) / double(step));
    qint64 result = qint64(steps) * step;
    // The bounds win over the grid: step 15 and upper 100 turn position 98 into 105, then 100. If
    // lower exceeds upper, the upper end wins, a case std::clamp leaves undefined.
    if (result < lower)
        result = lower;
    if (result > upper)
        result = upper;
    return result;
}

qint64 TimingForm::value(const Profile &profile, TimingField field)
{
    switch (field) {
    case TimingField::workMinutes: return profile.pomodoro.workMinutes;
    case TimingField::shortBreakMinutes: return profile.pomodoro.shortBreakMinutes;
    case TimingField::longBreakMinutes: return profile.pomodoro.longBreakMinutes;
    case TimingField::totalCycles: return profile.pomodoro.totalCycles;
    case TimingField::totalMinutes: return profile.deep.totalMinutes;
    case TimingField::breakEveryMinutes: return profile.deep.breakEveryMinutes;
    case TimingField::breakMinutes: return profile.deep.breakMinutes;
    }
    return 0;
}

// Works on its own copy, so the caller's profile stays as it was. The value is stored as given,
// without a range check.
Profile TimingForm::withValue(Profile profile, TimingField field, qint64 value)
{
    switch (field) {
    case TimingField::workMinutes: profile.pomodoro.workMinutes = value; break;
    case TimingField::shortBreakMinutes: profile.pomodoro.shortBreakMinutes = value; break;
    case TimingField::longBreakMinutes: profile.pomodoro.longBreakMinutes = value; break;
    case TimingField::totalCycles: profile.pomodoro.totalCycles = value; break;
    case TimingField::totalMinutes: profile.deep.totalMinutes = value; break;
    case TimingField::breakEveryMinutes: profile.deep.breakEveryMinutes = value; break;
    case TimingField::breakMinutes: profile.deep.breakMinutes = value; break;
    }
    return profile;
}

QString TimingForm::valueText(AppLanguage language, qint64 value, bool isCount)
{
    if (isCount)
        return appLanguage::number(language, value);
    // Hand-edited files can hold any number; the minutes must still fit a double's seconds.
    return appLanguage::duration(language, double(value) * 60.0);
}

double TimingForm::planLength(const Profile &profile)
{
    // Measures the segments the profile itself produces, so the preview follows the same plan
    // rules.
    return Schedule::totalDuration(profile.segments());
}

QString TimingForm::planLengthText(AppLanguage language, const Profile &profile)
{
    return appLanguage::compactRemaining(language, planLength(profile));
}
