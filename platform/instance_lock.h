#pragma once

namespace platform {

// The lock that tells one running instance of the program from another. Held for the life of
// the process; the system drops it when the process ends, however it ends.
class InstanceLock {
public:
    virtual ~InstanceLock() = default;
    // Takes the lock unless another process holds it. False exactly when another process
    // holds it; true when this process holds it now (also when it held it already).
    virtual bool tryLock() = 0;
    virtual bool isHeld() const = 0;
    virtual void unlock() = 0;
};

} // namespace platform
