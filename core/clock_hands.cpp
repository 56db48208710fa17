/*
 * Turns a time of day into hand angles: 3:30:00 gives 105 and 180 degrees. Adding 12 before the
 * second remainder brings a negative hour into range, so -1 counts as 11.
 */
#include "core/clock_hands.h"

#include <QDateTime>
#include <cmath>

ClockHands ClockHands::at(int hour, int minute, int second)
{
    const double m = minute + second / 60.0;
    return {((hour % 12 + 12) % 12 + m / 60.0) * 30.0, m * 6.0};
}

ClockHands ClockHands::at(Instant moment, const QTimeZone &zone)
{
    const QTime t = instant::toDateTime(moment).toTimeZone(zone).time();
    return at(t.hour(), t.minute(), t.second());
}
