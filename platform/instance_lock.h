#pragma once

namespace platform {

// The lock that tells one running instance of the program from another. Held for the life of
// the process; the system drops it when the process ends, however it ends.
class InstanceLock {
public:
    enum class Attempt {
        held,          // this process holds it now (also when it held it already)
        heldElsewhere, // another process holds it
        unavailable,   // it cannot be taken at all: nobody can tell whether another copy runs
    };

    virtual ~InstanceLock() = default;
    virtual Attempt tryLock() = 0;
    virtual bool isHeld() const = 0;
    virtual void unlock() = 0;
    // For the holder: makes sure the lock held is still the one others look at. A lock file
    // deleted or replaced meanwhile is taken back (`held`); `heldElsewhere` when another
    // process holds the one there now.
    virtual Attempt reclaim() { return tryLock(); }
};

} // namespace platform
