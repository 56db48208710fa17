#pragma once

// A phone link that goes nowhere: it notes which sessions it was told of, and the test sets
// the lock state it shows.

#include "app/phone/phone_link.h"

#include <QList>
#include <QUuid>

namespace testsupport {

class RecordingPhoneLink : public PhoneLink {
public:
    using PhoneLink::PhoneLink;
    QList<QUuid> starts;
    QList<QUuid> ends;

    void sendStart(const ActiveSession &session) override { starts.append(session.id); }
    void sendEnd(const ActiveSession &session) override { ends.append(session.id); }
    void setLock(LockState state) { setLockState(state); }
};

} // namespace testsupport
