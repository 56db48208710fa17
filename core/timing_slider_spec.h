#pragma once

#include <QtGlobal>

// The editable timings of a profile, one per slider of the start page.
enum class TimingField {
    workMinutes,
    shortBreakMinutes,
    longBreakMinutes,
    totalCycles,
    totalMinutes,
    breakEveryMinutes,
    breakMinutes
};

// One slider of the timing form: which timing it edits, its closed range and its grid.
struct TimingSliderSpec {
    TimingField field = TimingField::workMinutes;
    qint64 lower = 0;
    qint64 upper = 0;
    qint64 step = 1;
    // A count is shown as a plain number, everything else as a duration in minutes.
    bool isCount = false;

    bool operator==(const TimingSliderSpec &) const = default;
};
