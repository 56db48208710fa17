#pragma once

// A phone link that keeps what it would send.

#include "app/phone/phone_link.h"

#include <QList>

namespace app_data_test {

// Records what would go to the phone.
class RecordingPhoneLink : public PhoneLink {
public:
    using PhoneLink::PhoneLink;
    QList<PhoneThought> sent;
    void sendThought(const PhoneThought &t) override { sent.append(t); }
};

} // namespace app_data_test
