#pragma once

// A hot key that the test presses by hand.

#include "platform/hot_key.h"

namespace fakes {

class FakeHotKey final : public platform::HotKey {
    Q_OBJECT
public:
    using platform::HotKey::HotKey;
    bool registered = true;
    bool takenByDesktop = false;

    bool isRegistered() const override { return registered; }
    bool isTakenByDesktop() const override { return takenByDesktop; }
    void press() { emit pressed(); }
};

} // namespace fakes
