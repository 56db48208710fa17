#pragma once

#include "core/instant.h"

// The one way any component reads the time, so tests can move it by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Instant now() const = 0;
};
