#pragma once

namespace analogClock {

// The share of the plan still ahead, 0..1; an empty or zero-length plan gives 0.
double remainingFraction(double remainingTotal, double totalDuration);

// Sweep of the remaining arc in clock degrees from 12 o'clock, clockwise; 0 for no arc.
double arcSweepDegrees(double fraction);

} // namespace analogClock
