#include "app/phone/phone_link.h"

#include "app/phone/phone_net.h"
#include "app/phone/repeated_lines.h"
#include "app/ui/app_strings.h"
#include "core/json_support.h"
#include "core/phone_command.h"
#include "core/phone_status.h"
#include "core/phone_wire.h"
#include "core/relay_address.h"
#include "core/relay_cursor.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTimer>
#include <cstring>

namespace {

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

PhoneLink::PhoneLink(JSONStore &store, Log log, QObject *parent) : PhoneLink(store, std::move(log), Options{}, parent)
{}

PhoneLink::PhoneLink(JSONStore &store, Log log, Options options, QObject *parent)
    : QObject(parent), store_(store), log_(std::move(log)), options_(std::move(options)),
      answerWatch_(new QTimer(this)), repeatedLines_(new RepeatedLines(log_, options_.timing.repeatedLogWindow, this))
{
    answerWatch_->setSingleShot(true);
    connect(answerWatch_, &QTimer::timeout, this, [this] {
        if (lockState_ != LockState::sending)
            return;
        setLockState(LockState::noAnswer);
        log_(QStringLiteral("phone did not answer"));
    });
    // The cursor that ignored messages moved is written when their window closes.
    connect(repeatedLines_, &RepeatedLines::windowClosed, this, [this] {
        if (cursorDirty_)
            persist();
    });
    load();
}

PhoneLink::~PhoneLink()
{
    stopListening();
    if (cursorDirty_)
        persist();
    // The tasks abort their requests, which the relay client still has to be alive for.
    // Without a relay client there never was a task.
    if (network_)
        net().deleteRelayTasks(this);
    delete network_;
}

const PhoneNet &PhoneLink::net() const
{
    // Only asked for once relayUsable() said the module is there.
    return *PhoneNet::shared();
}

QObject &PhoneLink::network()
{
    // Made for the first request: a program with no phone paired never needs one.
    if (!network_) {
        // A relay that stays away fails every request the same way: one line a window.
        network_ = net().makeNetwork(this, [lines = QPointer<RepeatedLines>(repeatedLines_)](const QString &line) {
            if (lines)
                lines->write(line, QStringLiteral("%1 more times: ") + line);
        });
    }
    return *network_;
}

// --- relay address ---------------------------------------------------------------------

std::optional<QUrl> PhoneLink::relayFromText(const QString &text, QString *why)
{
    const auto refuse = [why](const char *reason) {
        if (why)
            *why = QString::fromLatin1(reason);
        return std::nullopt;
    };
    if (text.trimmed().isEmpty())
        return refuse("no relay address is set (SORVANEL_RELAY_URL)");
    QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return refuse("the relay address is not an address");
    if (!url.userInfo().isEmpty())
        return refuse("the relay address carries a user name or password");
    if (url.hasQuery() || url.hasFragment())
        return refuse("the relay address carries a query or fragment");
    const QString scheme = url.scheme().toLower();
    // Plain http would show every topic name to the network; it is for a relay on this
    // machine only.
    if (scheme == QLatin1String("http") && !relayAddress::isThisMachine(url.host()))
        return refuse("plain http is for a relay on this machine only; another needs https");
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return refuse("the relay address is neither https nor http");
    return url.adjusted(QUrl::StripTrailingSlash);
}

namespace {

struct RelayChoice {
    std::optional<QUrl> url;
    QString problem;
};

const RelayChoice &relayFromEnvironment()
{
    static const RelayChoice chosen = [] {
        RelayChoice choice;
        choice.url = PhoneLink::relayFromText(qEnvironmentVariable("SORVANEL_RELAY_URL"), &choice.problem);
        if (choice.url)
            choice.problem.clear();
        return choice;
    }();
    return chosen;
}

} // namespace

std::optional<QUrl> PhoneLink::relay()
{
    return relayFromEnvironment().url;
}

QString PhoneLink::relayProblem()
{
    return relayFromEnvironment().problem;
}

bool PhoneLink::relayUsable()
{
    QString problem;
    if (options_.relay && PhoneNet::shared(&problem))
        return true;
    if (!options_.relay)
        problem = options_.relayProblem.isEmpty() ? QStringLiteral("no usable relay") : options_.relayProblem;
    if (!relayProblemLogged_) {
        relayProblemLogged_ = true;
        log_(QStringLiteral("phone link off: ") + problem);
    }
    return false;
}

// --- saved pairing ---------------------------------------------------------------------

QJsonValue PhoneLink::toJson(const Saved &saved)
{
    QJsonObject o;
    o.insert(QLatin1String("pairing"), ::toJson(saved.pairing));
    o.insert(QLatin1String("isConfirmed"), saved.isConfirmed);
    if (saved.lastMessageID)
        o.insert(QLatin1String("lastMessageID"), *saved.lastMessageID);
    if (saved.lockedSessionID)
        o.insert(QLatin1String("lockedSessionID"), json::uuidText(*saved.lockedSessionID));
    if (saved.unsentEndID)
        o.insert(QLatin1String("unsentEndID"), json::uuidText(*saved.unsentEndID));
    if (saved.seen.size() > 0)
        o.insert(QLatin1String("seenNonces"), ::toJson(saved.seen));
    return o;
}

std::optional<PhoneLink::Saved> PhoneLink::savedFrom(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    Saved saved;
    if (!fromJson(o.value(QLatin1String("pairing")), saved.pairing))
        return std::nullopt;
    const QJsonValue confirmed = o.value(QLatin1String("isConfirmed"));
    if (!confirmed.isBool())
        return std::nullopt;
    saved.isConfirmed = confirmed.toBool();
    const QJsonValue last = o.value(QLatin1String("lastMessageID"));
    if (last.isString()) {
        // An id that cannot be a cursor (too long, or with a control character) is not
        // resumed from: the stream starts from the latest instead.
        if (relayCursor::isPlausible(last.toString()))
            saved.lastMessageID = last.toString();
    } else if (!last.isUndefined() && !last.isNull()) {
        return std::nullopt;
    }
    // Written by newer versions only; an unreadable value is as good as none.
    const QJsonValue locked = o.value(QLatin1String("lockedSessionID"));
    if (locked.isString())
        saved.lockedSessionID = json::parseUuid(locked.toString());
    const QJsonValue unsentEnd = o.value(QLatin1String("unsentEndID"));
    if (unsentEnd.isString())
        saved.unsentEndID = json::parseUuid(unsentEnd.toString());
    // Likewise: without it only the cursor guards against repeats.
    fromJson(o.value(QLatin1String("seenNonces")), saved.seen);
    return saved;
}

void PhoneLink::load()
{
    tightenFile();
    const std::optional<QJsonValue> value = store_.loadJson(fileName);
    if (value)
        saved_ = savedFrom(*value);
    if (saved_)
        currentSessionID_ = saved_->lockedSessionID;
    setPairingState(!saved_               ? PairingState::notPaired
                    : saved_->isConfirmed ? PairingState::paired
                                          : PairingState::waitingForPhone);
}

void PhoneLink::persist()
{
    if (!saved_)
        return;
    cursorDirty_ = false;
    // The owner may try again after the link is gone or unpaired: then there is nothing to
    // write, the file went with the pairing.
    auto write = [link = QPointer<PhoneLink>(this)] {
        if (!link || !link->saved_)
            return true;
        const bool saved = link->store_.savePrivateJson(toJson(*link->saved_), fileName);
        link->tightenFile();
        return saved;
    };
    if (keepSaved)
        keepSaved(fileName, std::move(write));
    else
        write();
}

void PhoneLink::tightenFile()
{
    const QString path = store_.path(fileName);
    QFile file(path);
    if (file.exists() && (file.permissions() & ~(kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)))
        file.setPermissions(kOwnerOnly);
}

// --- states ----------------------------------------------------------------------------

std::optional<QString> PhoneLink::problemText() const
{
    switch (lockState_) {
    case LockState::noAnswer: return AppStrings::current().phoneNoAnswerDetail;
    case LockState::needsSetup: return AppStrings::current().phoneNeedsSetup;
    default: return std::nullopt;
    }
}

std::optional<QString> PhoneLink::pairingURI() const
{
    if (!saved_)
        return std::nullopt;
    return saved_->pairing.uri();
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

// --- pairing ---------------------------------------------------------------------------

void PhoneLink::beginPairing()
{
    if (!relayUsable()) {
        // No key is drawn for a link that cannot carry it; the section says why in place
        // of the code.
        setPairingState(PairingState::waitingForPhone);
        return;
    }
    const std::optional<PhonePairing> pairing = net().generatePairing();
    if (!pairing) {
        log_(QStringLiteral("phone pairing not started: no random key"));
        return;
    }
    Saved saved;
    saved.pairing = *pairing;
    saved_ = saved;
    thoughtsSentAfterHello_.reset();
    persist();
    setPairingState(PairingState::waitingForPhone);
    log_(QStringLiteral("phone pairing started"));
    startListening();
}

void PhoneLink::disconnect()
{
    stopListening();
    // Unpairing during a session lets the phone go: the end goes out under the key that is
    // about to be forgotten, and is left to finish on its own.
    const std::optional<QUuid> ending = currentSessionID_ ? currentSessionID_
                                        : saved_          ? saved_->unsentEndID
                                                          : std::nullopt;
    if (ending && pairingState_ == PairingState::paired && relayUsable())
        sendEndCommand(*ending);
    else if (sender_)
        net().cancelPublisher(sender_);
    sender_.clear();
    answerWatch_->stop();
    saved_.reset();
    cursorDirty_ = false;
    thoughtsSentAfterHello_.reset();
    store_.remove(fileName);
    removeSetAsideCopies();
    setPairingState(PairingState::notPaired);
    setLockState(LockState::idle);
    currentSessionID_.reset();
    log_(QStringLiteral("phone unpaired"));
}

void PhoneLink::resumeListening()
{
    if (!saved_ || !relayUsable())
        return;
    startListening();
    if (saved_->unsentEndID && pairingState_ == PairingState::paired)
        sendEndCommand(*saved_->unsentEndID);
}

void PhoneLink::removeSetAsideCopies()
{
    // A copy of an unreadable link file, kept aside by the store, holds the key as well.
    const QDir folder(store_.directory());
    const QStringList copies =
        folder.entryList({fileName + QStringLiteral(".unreadable-*")}, QDir::Files | QDir::System | QDir::Hidden);
    for (const QString &copy : copies)
        QFile::remove(folder.filePath(copy));
}

// --- listening -------------------------------------------------------------------------

void PhoneLink::stopListening()
{
    if (!listener_)
        return;
    // Synchronous: a late line of the old stream can never reach the new pairing.
    net().stopListener(listener_);
    listener_->deleteLater();
    listener_ = nullptr;
}

void PhoneLink::startListening()
{
    stopListening();
    // A pairing kept while no relay is set waits quietly; a missing module is logged.
    if (!saved_ || !options_.relay || !relayUsable())
        return;
    RelayListener::Plan plan;
    plan.reconnectPause = options_.timing.reconnectPause;
    plan.longestReconnectPause = options_.timing.longestReconnectPause;
    plan.idleTimeout = options_.timing.streamIdleTimeout;
    plan.maxLineBytes = maxLineBytes;
    plan.rejectedLines = options_.timing.rejectedLines;
    plan.rejectedBytes = options_.timing.rejectedBytes;
    plan.rejectedWindow = options_.timing.rejectedWindow;
    // Each listener carries the token of the pairing it was started for; a line from a
    // replaced one is dropped even if it was already on its way.
    const quint64 token = ++listenerToken_;
    listener_ = net().startListener(
        network(), *options_.relay, saved_->pairing.statusTopic(), saved_->lastMessageID, plan, *options_.clock,
        [this, token](const RelayListener::Message &m) { return receive(token, m.text, m.id); }, this);
}

bool PhoneLink::receive(quint64 token, const QString &text, const QString &messageID)
{
    if (token != listenerToken_ || !saved_)
        return false;
    // The listener resumes from the same ids only.
    if (relayCursor::isPlausible(messageID))
        saved_->lastMessageID = messageID;
    // Anyone who knows the topic can post to it, and the relay can deliver anything again:
    // what does not open, or was taken before, keeps the cursor in memory only, written
    // with the next real message or when the log window closes, not once per line.
    const std::optional<QByteArray> plain = net().open(text, saved_->pairing.key, PhoneWire::fromPhone);
    if (!plain) {
        cursorDirty_ = true;
        noteIgnored();
        return false;
    }
    if (!saved_->seen.take(*PhoneWire::nonceOf(text), options_.clock->now())) {
        cursorDirty_ = true;
        return false;
    }
    persist();
    const std::optional<PhoneStatus> status = PhoneStatus::decoding(*plain);
    if (!status) {
        noteIgnored();
        return true;
    }
    receiveStatus(*status);
    return true;
}

void PhoneLink::receiveStatus(const PhoneStatus &status)
{
    switch (status.kind) {
    case PhoneStatus::Kind::hello: {
        const bool wasPaired = pairingState_ == PairingState::paired;
        saved_->isConfirmed = true;
        persist();
        setPairingState(PairingState::paired);
        repeatedLines_->write(QStringLiteral("phone paired"), QStringLiteral("phone paired %1 more times"));
        // The thoughts go out when the pairing is confirmed, and again for a later hello
        // only once the last sending is a while ago.
        const Instant now = options_.clock->now();
        if (wasPaired && thoughtsSentAfterHello_
            && now - *thoughtsSentAfterHello_ < options_.timing.helloResendWait / 1000.0)
            return;
        thoughtsSentAfterHello_ = now;
        if (onPaired)
            onPaired();
        return;
    }
    case PhoneStatus::Kind::thought:
        if (onThought)
            onThought(status.thought);
        return;
    case PhoneStatus::Kind::locked:
    case PhoneStatus::Kind::released:
    case PhoneStatus::Kind::notReady: break;
    }
    if (!currentSessionID_ || *currentSessionID_ != status.session)
        return;
    if (!answerOrder_.take(status.session, status.kind))
        return;
    answerWatch_->stop();
    if (status.kind == PhoneStatus::Kind::locked) {
        setLockState(LockState::locked);
        log_(QStringLiteral("phone locked"));
    } else if (status.kind == PhoneStatus::Kind::released) {
        setLockState(LockState::releasedByPhone);
        log_(QStringLiteral("phone released early"));
    } else {
        setLockState(LockState::needsSetup);
        log_(QStringLiteral("phone needs setup"));
    }
}

void PhoneLink::noteIgnored()
{
    repeatedLines_->write(QStringLiteral("ignored a phone message"), QStringLiteral("ignored %1 more phone messages"));
}

// --- sending ---------------------------------------------------------------------------

qint64 PhoneLink::sequenceNumber() const
{
    return qint64(instant::toUnixSeconds(options_.clock->now()) * 1000.0);
}

std::optional<QByteArray> PhoneLink::sealedBody(const QByteArray &message) const
{
    if (!saved_ || !PhoneNet::shared())
        return std::nullopt;
    const std::optional<QString> sealed = net().seal(message, saved_->pairing.key, PhoneWire::toPhone);
    if (!sealed)
        return std::nullopt;
    return sealed->toUtf8();
}

QUrl PhoneLink::commandTopicURL() const
{
    QUrl url = *options_.relay;
    url.setPath(url.path(QUrl::FullyDecoded) + QLatin1Char('/') + saved_->pairing.commandTopic());
    return url;
}

void PhoneLink::sendStart(const ActiveSession &session)
{
    if (pairingState_ != PairingState::paired || !relayUsable())
        return;
    currentSessionID_ = session.id;
    answerOrder_.reset();
    if (saved_ && saved_->lockedSessionID != session.id) {
        saved_->lockedSessionID = session.id;
        persist();
    }
    setLockState(LockState::sending);
    // A start the phone takes makes an end of an earlier session still waiting moot.
    send(PhoneCommand::start(session.id, session.startedAt, session.segments, sequenceNumber()), session.plannedEnd(),
         [this] {
             if (saved_ && saved_->unsentEndID) {
                 saved_->unsentEndID.reset();
                 persist();
             }
         });
    answerWatch_->start(options_.timing.answerWait);
}

void PhoneLink::sendEnd(const ActiveSession &session)
{
    answerWatch_->stop();
    const bool wasCurrent = currentSessionID_ == session.id;
    const bool ends = wasCurrent && pairingState_ == PairingState::paired;
    currentSessionID_.reset();
    if (saved_ && (saved_->lockedSessionID || ends)) {
        saved_->lockedSessionID.reset();
        if (ends)
            saved_->unsentEndID = session.id;
        persist();
    }
    setLockState(LockState::idle);
    if (ends && relayUsable())
        sendEndCommand(session.id);
}

void PhoneLink::sendEndCommand(const QUuid &session)
{
    send(PhoneCommand::end(session, sequenceNumber()), options_.clock->now() + 3600, [this, session] {
        if (saved_ && saved_->unsentEndID == session) {
            saved_->unsentEndID.reset();
            persist();
        }
    });
}

void PhoneLink::send(const PhoneCommand &command, Instant deadline, std::function<void()> delivered)
{
    if (!saved_ || !options_.relay)
        return;
    const std::optional<QByteArray> message = command.encoded();
    if (!message)
        return;
    const std::optional<QByteArray> body = sealedBody(*message);
    if (!body)
        return;
    if (sender_)
        net().cancelPublisher(sender_);
    if (body->size() > maxMessageBytes) {
        // The relay would keep it as an attachment and answer success; the phone would
        // never read it.
        log_(QStringLiteral("phone command not sent: too long for the relay"));
        return;
    }
    RelayPublisher::Plan plan;
    plan.deadline = deadline;
    plan.retryWait = options_.timing.commandRetry;
    plan.requestTimeout = options_.timing.requestTimeout;
    plan.deliveredLine = QStringLiteral("phone command sent");
    plan.delivered = std::move(delivered);
    sender_ = net().startPublisher(network(), commandTopicURL(), *body, plan, *options_.clock, log_, this);
}

bool PhoneLink::fitsThePhone(const PhoneThought &thought)
{
    const std::optional<QByteArray> message = thought.encoded();
    return !message || PhoneWire::sealedLength(message->size()) <= maxMessageBytes;
}

void PhoneLink::sendThought(const PhoneThought &thought)
{
    if (pairingState_ != PairingState::paired || !saved_ || !relayUsable())
        return;
    const std::optional<QByteArray> message = thought.encoded();
    if (!message)
        return;
    const std::optional<QByteArray> body = sealedBody(*message);
    if (!body)
        return;
    if (body->size() > maxMessageBytes) {
        log_(QStringLiteral("thought not sent: too long for the relay"));
        return;
    }
    RelayPublisher::Plan plan;
    plan.maxAttempts = options_.timing.thoughtAttempts;
    plan.retryWait = options_.timing.thoughtRetry;
    plan.requestTimeout = options_.timing.requestTimeout;
    plan.givenUpLine = QStringLiteral("thought not sent");
    // Not kept: a thought goes on to the pairing it was sealed for, whatever happens here.
    // A relay that fails every thought gives one line per window, not one per thought.
    const auto log = [lines = QPointer<RepeatedLines>(repeatedLines_)](const QString &line) {
        if (lines)
            lines->write(line, QStringLiteral("%1 more thoughts not sent"));
    };
    net().startPublisher(network(), commandTopicURL(), *body, plan, *options_.clock, log, this);
}
