#pragma once

#include "core/phone_status.h"

#include <QUuid>
#include <optional>

// Which lock answers of the phone may still move the lock state. Within one session an
// answer only moves forward (not ready, then locked, then released): a late or repeated
// older one, such as a "locked" after "released", is ignored. The same answer again is
// still taken.
class PhoneAnswerOrder {
public:
    // A new start command: every answer to it counts again.
    void reset();
    // True when the answer for this session is taken; for a lock answer kind only.
    bool take(const QUuid &session, PhoneStatus::Kind kind);

    static int rank(PhoneStatus::Kind kind);

private:
    std::optional<QUuid> session_;
    int rank_ = 0;
};
