#pragma once

#include "core/instant.h"

#include <QString>

// One project's piece of one day's stacked bar, in minutes of focus from the bar's foot.
struct DaySegment {
    Instant day = 0; // first instant of the calendar day
    QString project;
    double startMinutes = 0;
    double endMinutes = 0;

    // The day as seconds since 1970 in shortest exact decimal form, "-", the project.
    QString id() const;
    bool operator==(const DaySegment &) const = default;
};
