#pragma once

// An instance lock held in memory, which a test can make taken or unavailable.

#include "platform/instance_lock.h"

namespace fakes {

class FakeInstanceLock final : public platform::InstanceLock {
public:
    // Set to make another process the holder.
    bool heldElsewhere = false;
    // Set when the lock cannot be taken at all.
    bool unavailable = false;

    Attempt tryLock() override
    {
        if (held_)
            return Attempt::held;
        if (heldElsewhere)
            return Attempt::heldElsewhere;
        if (unavailable)
            return Attempt::unavailable;
        held_ = true;
        return Attempt::held;
    }
    bool isHeld() const override { return held_; }
    void unlock() override { held_ = false; }

private:
    bool held_ = false;
};

} // namespace fakes
