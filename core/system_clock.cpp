/*
 * Reads the system's wall clock in whole microseconds and converts those seconds since 1970 to an
 * Instant.
 */
#include "core/system_clock.h"

#include <chrono>

Instant SystemClock::now() const
{
    using namespace std::chrono;
    const auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return instant::fromUnixSeconds(static_cast<double>(us) / 1e6);
}

SystemClock &SystemClock::instance()
{
    static SystemClock clock;
    return clock;
}
