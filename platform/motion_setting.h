#pragma once

namespace platform {

// Whether the desktop asks programs for less motion. Asked afresh at every use, so a change
// made in the desktop's settings counts from the next fade on.
class MotionSetting {
public:
    virtual ~MotionSetting() = default;
    virtual bool reduceMotion() const = 0;
};

} // namespace platform
