#pragma once

#include "core/active_session.h"
#include "core/json_store.h"
#include "core/phone_thought.h"

#include <QObject>
#include <functional>

// The link to the companion phone. Until pairing exists the link is never paired, so
// every send is dropped and nothing is listened to.
class PhoneLink : public QObject {
    Q_OBJECT
public:
    using Log = std::function<void(const QString &)>;

    PhoneLink(JSONStore &store, Log log, QObject *parent = nullptr);
    ~PhoneLink() override = default;

    std::function<void(const PhoneThought &)> onThought;
    std::function<void()> onPaired;

    virtual bool isPaired() const { return false; }
    virtual void sendThought(const PhoneThought &thought);
    virtual void sendStart(const ActiveSession &session);
    virtual void sendEnd(const ActiveSession &session);
    virtual void resumeListening();

protected:
    JSONStore &store_;
    Log log_;
};
