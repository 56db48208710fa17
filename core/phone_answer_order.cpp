/*
 * Ranks the lock answers and takes one when its rank is not below the last one taken for the same
 * session; a different session starts again from rank 0.
 */
#include "core/phone_answer_order.h"

#include "core/phone_status.h"

void PhoneAnswerOrder::reset()
{
    session_.reset();
    rank_ = 0;
}

int PhoneAnswerOrder::rank(PhoneStatus::Kind kind)
{
    switch (kind) {
    case PhoneStatus::Kind::notReady: return 1;
    case PhoneStatus::Kind::locked: return 2;
    case PhoneStatus::Kind::released: return 3;
    case PhoneStatus::Kind::thought:
    case PhoneStatus::Kind::hello: break;
    }
    return 0;
}

bool PhoneAnswerOrder::take(const QUuid &session, PhoneStatus::Kind kind)
{
    const int r = rank(kind);
    if (r == 0)
        return false;
    if (session_ != session) {
        session_ = session;
        rank_ = 0;
    }
    // After released (3) a late locked (2) stops here, while a second released passes.
    if (r < rank_)
        return false;
    rank_ = r;
    return true;
}
