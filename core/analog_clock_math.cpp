#include "core/analog_clock_math.h"

#include <QDateTime>
#include <algorithm>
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

ClockFace ClockFace::forSize(double size)
{
    ClockFace f;
    f.size = size;
    f.ringWidth = 0.05 * size;
    f.ringRadius = 0.5 * size - 0.5 * f.ringWidth;
    f.faceRadius = f.ringRadius - 1.1 * f.ringWidth;
    f.markWidth = std::max(0.008 * size, 1.0);
    f.hourHandLength = 0.5 * f.faceRadius;
    f.hourHandWidth = std::max(0.03 * size, 2.5);
    f.minuteHandLength = 0.72 * f.faceRadius;
    f.minuteHandWidth = std::max(0.018 * size, 2.0);
    f.centreDotRadius = f.hourHandWidth;
    f.numeralFontSize = 0.1 * size;
    return f;
}

QList<ClockMark> ClockFace::marks() const
{
    QList<ClockMark> out;
    for (int i = 0; i < 12; ++i) {
        ClockMark m;
        m.hour = i;
        const bool main = i % 3 == 0;
        if (main && showsNumerals()) {
            m.isNumeral = true;
            m.numeralDistance = 0.8 * faceRadius;
        } else {
            m.from = (main ? 0.8 : 0.86) * faceRadius;
            m.to = 0.93 * faceRadius;
        }
        out.append(m);
    }
    return out;
}

namespace analogClock {

double remainingFraction(double remainingTotal, double totalDuration)
{
    if (!(totalDuration > 0) || std::isnan(remainingTotal))
        return 0;
    const double f = remainingTotal / totalDuration;
    return std::clamp(f, 0.0, 1.0);
}

double arcSweepDegrees(double fraction)
{
    if (!(fraction > 0))
        return 0;
    return std::min(fraction, 1.0) * 360.0;
}

} // namespace analogClock
