#pragma once

// A phone link that keeps the thoughts it would send and otherwise does what a link does.

#include "app/phone/phone_link.h"

#include <QList>

namespace app_data_test {

class ThoughtRecordingPhoneLink : public PhoneLink {
public:
    using PhoneLink::PhoneLink;
    QList<PhoneThought> sent;
    void sendThought(const PhoneThought &t) override { sent.append(t); }
};

} // namespace app_data_test
