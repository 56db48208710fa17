#pragma once

#include "core/clock.h"

// A clock that only moves when the test says so.
class FakeClock final : public Clock {
public:
    explicit FakeClock(Instant start = 800'000'000.0) : now_(start) {}
    Instant now() const override { return now_; }
    void set(Instant t) { now_ = t; }
    void advance(double seconds) { now_ += seconds; }

private:
    Instant now_;
};
