/*
 * Turns remaining time into a share of the plan, and a share into an arc angle, both kept within
 * range.
 */
#include "core/analog_clock_math.h"

#include <algorithm>
#include <cmath>

namespace analogClock {

double remainingFraction(double remainingTotal, double totalDuration)
{
    // The negated comparison also catches a NaN duration, which `totalDuration <= 0` would let
    // through.
    if (!(totalDuration > 0) || std::isnan(remainingTotal))
        return 0;
    const double f = remainingTotal / totalDuration;
    return std::clamp(f, 0.0, 1.0);
}

double arcSweepDegrees(double fraction)
{
    if (!(fraction > 0))
        return 0;
    // A quarter gives 90 degrees; anything above 1 stops at a full turn.
    return std::min(fraction, 1.0) * 360.0;
}

} // namespace analogClock
