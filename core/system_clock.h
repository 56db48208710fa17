#pragma once

#include "core/clock.h"

// The time as the operating system tells it.
class SystemClock final : public Clock {
public:
    Instant now() const override;
    // One shared instance for production wiring.
    static SystemClock &instance();
};
