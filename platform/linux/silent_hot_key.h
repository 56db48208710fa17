#pragma once

#include "platform/hot_key.h"

namespace platform {

// The hot key where no display is there: it never fires.
class SilentHotKey final : public HotKey {
public:
    bool isRegistered() const override { return false; }
};

} // namespace platform
