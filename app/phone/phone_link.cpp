#include "app/phone/phone_link.h"

PhoneLink::PhoneLink(JSONStore &store, Log log, QObject *parent)
    : QObject(parent), store_(store), log_(std::move(log))
{
}

void PhoneLink::sendThought(const PhoneThought &) {}
void PhoneLink::sendStart(const ActiveSession &) {}
void PhoneLink::sendEnd(const ActiveSession &) {}
void PhoneLink::resumeListening() {}
