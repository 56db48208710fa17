#include "app/phone/phone_link.h"

#include "app/ui/app_strings.h"

PhoneLink::PhoneLink(JSONStore &store, Log log, QObject *parent)
    : QObject(parent), store_(store), log_(std::move(log))
{
}

std::optional<QString> PhoneLink::problemText() const
{
    switch (lockState_) {
    case LockState::noAnswer:
        return AppStrings::current().phoneNoAnswerDetail;
    case LockState::needsSetup:
        return AppStrings::current().phoneNeedsSetup;
    default:
        return std::nullopt;
    }
}

void PhoneLink::setPairingState(PairingState state)
{
    if (pairingState_ == state)
        return;
    pairingState_ = state;
    emit pairingStateChanged();
}

void PhoneLink::setLockState(LockState state)
{
    if (lockState_ == state)
        return;
    lockState_ = state;
    emit lockStateChanged();
}

void PhoneLink::sendThought(const PhoneThought &) {}
void PhoneLink::sendStart(const ActiveSession &) {}
void PhoneLink::sendEnd(const ActiveSession &) {}
void PhoneLink::resumeListening() {}
