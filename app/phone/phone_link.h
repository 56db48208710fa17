#pragma once

#include "core/active_session.h"
#include "core/json_store.h"
#include "core/phone_thought.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The link to the companion phone. Until pairing exists the link is never paired, so
// every send is dropped and nothing is listened to.
class PhoneLink : public QObject {
    Q_OBJECT
public:
    using Log = std::function<void(const QString &)>;

    enum class PairingState { notPaired, waitingForPhone, paired };
    enum class LockState { idle, sending, locked, noAnswer, releasedByPhone, needsSetup };

    PhoneLink(JSONStore &store, Log log, QObject *parent = nullptr);
    ~PhoneLink() override = default;

    std::function<void(const PhoneThought &)> onThought;
    std::function<void()> onPaired;

    PairingState pairingState() const { return pairingState_; }
    LockState lockState() const { return lockState_; }
    bool isPaired() const { return pairingState_ == PairingState::paired; }

    // The explanation of a lock problem in the current language; none when there is none.
    std::optional<QString> problemText() const;
    // The pairing link of the saved pairing, for the code the phone scans.
    virtual std::optional<QString> pairingURI() const { return std::nullopt; }

    virtual void beginPairing() {}
    virtual void disconnect() {}
    virtual void sendThought(const PhoneThought &thought);
    virtual void sendStart(const ActiveSession &session);
    virtual void sendEnd(const ActiveSession &session);
    virtual void resumeListening();

signals:
    void pairingStateChanged();
    void lockStateChanged();

protected:
    void setPairingState(PairingState state);
    void setLockState(LockState state);

    JSONStore &store_;
    Log log_;

private:
    PairingState pairingState_ = PairingState::notPaired;
    LockState lockState_ = LockState::idle;
};
