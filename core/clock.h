#pragma once

#include "core/instant.h"

// The one way any component reads the time, so tests can move it by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Instant now() const = 0;
};

class SystemClock final : public Clock {
public:
    Instant now() const override;
    // One shared instance for production wiring.
    static SystemClock &instance();
};
