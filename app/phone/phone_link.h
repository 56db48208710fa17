#pragma once

#include "core/active_session.h"
#include "core/clock.h"
#include "core/json_store.h"
#include "core/phone_answer_order.h"
#include "core/phone_command.h"
#include "core/phone_pairing.h"
#include "core/phone_replay_guard.h"
#include "core/phone_status.h"
#include "core/phone_thought.h"
#include "core/system_clock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>

class PhoneNet;
class QTimer;
class RepeatedLines;

// The link to the companion phone: the saved pairing, the lock commands of a session and
// their answers, and thoughts both ways, all through a public relay and sealed under the
// pairing key. Nothing here reports failure to its callers; what matters goes to the log.
class PhoneLink : public QObject {
    Q_OBJECT
public:
    using Log = std::function<void(const QString &)>;

    enum class PairingState { notPaired, waitingForPhone, paired };
    enum class LockState { idle, sending, locked, noAnswer, releasedByPhone, needsSetup };

    // The waits of the link, in milliseconds; tests shorten them.
    struct Timing {
        int answerWait = 25'000;
        int commandRetry = 5'000;
        int thoughtRetry = 10'000;
        int thoughtAttempts = 5;
        int reconnectPause = 5'000;
        int requestTimeout = 15'000;
        // A stream that brings nothing at all (not even the relay's keepalive) for this
        // long is taken as dead.
        int streamIdleTimeout = 60'000;
        // Lines the relay can set off ("ignored a phone message", "phone paired", "thought
        // not sent") at most once per window, the rest counted.
        int repeatedLogWindow = 60'000;
        // A hello on a pairing that is already confirmed sends the thoughts again only
        // after this long.
        int helloResendWait = 300'000;
        // Lines of a stream that bring nothing of use, per window: past either budget the
        // stream is dropped and opened again after a pause that doubles up to the longest.
        int rejectedLines = 100;
        int rejectedBytes = 1024 * 1024;
        int rejectedWindow = 60'000;
        int longestReconnectPause = 300'000;
    };

    struct Options {
        // None: no usable relay, and the link sends and hears nothing.
        std::optional<QUrl> relay = PhoneLink::relay();
        // Why there is none, for the log.
        QString relayProblem = PhoneLink::relayProblem();
        const Clock *clock = &SystemClock::instance();
        Timing timing;
    };

    // The relay takes longer messages as attachments the phone never reads.
    static constexpr qsizetype maxMessageBytes = 4096;
    // False for a thought whose sealed message the phone would never read: it is not sent.
    static bool fitsThePhone(const PhoneThought &thought);
    // A longer line from the relay is no message of ours; the stream is dropped.
    static constexpr qsizetype maxLineBytes = 64 * 1024;
    static inline const QString fileName = QStringLiteral("phone-link.json");

    PhoneLink(JSONStore &store, Log log, QObject *parent = nullptr);
    PhoneLink(JSONStore &store, Log log, Options options, QObject *parent = nullptr);
    ~PhoneLink() override;

    // The relay's base address: SORVANEL_RELAY_URL when it names a usable relay (https, or
    // plain http on this machine only). There is no built-in one: without it the link is off.
    static std::optional<QUrl> relay();
    // Why the environment gives no relay; empty when it gives one.
    static QString relayProblem();
    // The relay a text names, or none with the reason in `why`.
    static std::optional<QUrl> relayFromText(const QString &text, QString *why = nullptr);

    std::function<void(const PhoneThought &)> onThought;
    std::function<void()> onPaired;
    // Writes the link's file through its owner, which keeps a failed save and tries it again
    // (`write` saves what the link holds when it runs). Unset: written once, directly.
    std::function<void(const QString &name, std::function<bool()> write)> keepSaved;

    PairingState pairingState() const { return pairingState_; }
    LockState lockState() const { return lockState_; }
    bool isPaired() const { return pairingState_ == PairingState::paired; }

    // The explanation of a lock problem in the current language; none when there is none.
    std::optional<QString> problemText() const;
    // The pairing link of the saved pairing, for the code the phone scans.
    virtual std::optional<QString> pairingURI() const;

    virtual void beginPairing();
    virtual void disconnect();
    virtual void sendThought(const PhoneThought &thought);
    virtual void sendStart(const ActiveSession &session);
    virtual void sendEnd(const ActiveSession &session);
    virtual void resumeListening();

    // The session whose start command went out last and has not ended.
    std::optional<QUuid> currentSessionID() const { return currentSessionID_; }
    bool isListening() const { return listener_ != nullptr; }
    bool hasRelay() const { return options_.relay.has_value(); }

signals:
    void pairingStateChanged();
    void lockStateChanged();

protected:
    void setPairingState(PairingState state);
    void setLockState(LockState state);

    JSONStore &store_;
    Log log_;

private:
    struct Saved {
        PhonePairing pairing;
        bool isConfirmed = false;
        std::optional<QString> lastMessageID;
        // The session that locked the phone, so its end still reaches the phone after a
        // relaunch even when the lock setting was switched off meanwhile.
        std::optional<QUuid> lockedSessionID;
        // The session whose end command the relay has not taken yet: it is sent again at the
        // next start, so a quit while the relay is away does not leave the phone locked.
        std::optional<QUuid> unsentEndID;
        // The phone's envelopes already taken, so a relay's repeat of one is dropped.
        PhoneReplayGuard seen;
    };
    static QJsonValue toJson(const Saved &saved);
    static std::optional<Saved> savedFrom(const QJsonValue &value);

    void load();
    void persist();
    void tightenFile();
    void startListening();
    void stopListening();
    // True when the message was a fresh one from the phone.
    bool receive(quint64 token, const QString &text, const QString &messageID);
    void receiveStatus(const PhoneStatus &status);
    void noteIgnored();
    // False, with the reason logged once, when there is no relay to talk to.
    bool relayUsable();
    void removeSetAsideCopies();
    void send(const PhoneCommand &command, Instant deadline, std::function<void()> delivered);
    void sendEndCommand(const QUuid &session);
    qint64 sequenceNumber() const;
    std::optional<QByteArray> sealedBody(const QByteArray &message) const;
    QUrl commandTopicURL() const;
    // The module's parts; only once relayUsable() said it is there.
    const PhoneNet &net() const;
    QObject &network();

    Options options_;
    QObject *network_ = nullptr;
    PairingState pairingState_ = PairingState::notPaired;
    LockState lockState_ = LockState::idle;
    std::optional<Saved> saved_;
    std::optional<QUuid> currentSessionID_;
    QObject *listener_ = nullptr;
    quint64 listenerToken_ = 0;
    QPointer<QObject> sender_;
    QTimer *answerWatch_;
    RepeatedLines *repeatedLines_;
    PhoneAnswerOrder answerOrder_;
    // When the thoughts last went to the phone after a hello.
    std::optional<Instant> thoughtsSentAfterHello_;
    bool cursorDirty_ = false;
    bool relayProblemLogged_ = false;
};
