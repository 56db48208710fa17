#pragma once

// A stand-in for the beat the engine runs on.

#include "platform/ticker.h"

namespace fakes {

// The beat never runs on its own: the test calls `fire()`.
class FakeTicker final : public platform::Ticker {
    Q_OBJECT
public:
    using platform::Ticker::Ticker;
    int starts = 0;
    int stops = 0;

    void start() override
    {
        ++starts;
        active_ = true;
    }
    void stop() override
    {
        ++stops;
        active_ = false;
    }
    bool isActive() const override { return active_; }
    // Emits one tick when the beat is running; returns whether it did.
    bool fire()
    {
        if (!active_)
            return false;
        emit tick();
        return true;
    }

private:
    bool active_ = false;
};

} // namespace fakes
