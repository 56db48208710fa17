#pragma once

#include "core/app_language.h"
#include "core/profile.h"
#include "core/timing_slider_spec.h"

#include <QList>
#include <QString>

// The rules of the timing form and the plan preview: pure functions over values.
struct TimingForm {
    // The sliders of a mode, top to bottom: four for Pomodoro, three for deep.
    static const QList<TimingSliderSpec> &sliders(SessionMode mode);

    // The multiple of `step` nearest to `position` (halves away from zero), counted from
    // zero, then kept within lower..upper. A step below 1 counts as 1; a position that is
    // not finite gives the lower end.
    static qint64 snap(double position, qint64 step, qint64 lower, qint64 upper);

    static qint64 value(const Profile &profile, TimingField field);
    // The profile with that one timing replaced; every other field stays.
    static Profile withValue(Profile profile, TimingField field, qint64 value);

    // The value as a slider row shows it: "4" for a count, "25 min" for minutes.
    static QString valueText(AppLanguage language, qint64 value, bool isCount);

    // The whole plan of the profile's mode in seconds, breaks included.
    static double planLength(const Profile &profile);
    // The plan's length as the preview ring shows it: "55 min", "2:10", "۳۱:۳۰".
    static QString planLengthText(AppLanguage language, const Profile &profile);
};
