#pragma once

#include "core/instant.h"

#include <QTimeZone>

// The angles of the two hands in degrees: 0 at 12 o'clock, growing clockwise.
struct ClockHands {
    double hourDegrees = 0;
    double minuteDegrees = 0;

    bool operator==(const ClockHands &) const = default;

    // Seconds move the minute hand smoothly and minutes move the hour hand.
    static ClockHands at(int hour, int minute, int second);
    // The wall-clock time of the moment in the given zone.
    static ClockHands at(Instant moment, const QTimeZone &zone);
};
