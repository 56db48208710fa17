#pragma once

// A motion setting the test sets by hand.

#include "platform/motion_setting.h"

namespace fakes {

class FakeMotionSetting final : public platform::MotionSetting {
public:
    explicit FakeMotionSetting(bool reduce = false) : reduce(reduce) {}
    bool reduce;
    bool reduceMotion() const override { return reduce; }
};

} // namespace fakes
