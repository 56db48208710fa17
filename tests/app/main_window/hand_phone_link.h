#pragma once

#include "app/phone/phone_link.h"

namespace mainwindow_test {

// A phone link whose pairing state the test sets by hand.
class HandPhoneLink : public PhoneLink {
public:
    using PhoneLink::PhoneLink;
    void setPairing(PairingState state) { setPairingState(state); }
};

} // namespace mainwindow_test
