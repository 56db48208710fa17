#include "app/phone/phone_link.h"

#include "app/phone/relay_listener.h"
#include "app/phone/relay_publisher.h"
#include "app/ui/app_strings.h"
#include "core/json_support.h"
#include "core/phone_wire.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTimer>

const QString PhoneLink::defaultRelay = QStringLiteral("https://relay.quenlow.app");

namespace {

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

PhoneLink::PhoneLink(JSONStore &store, Log log, QObject *parent) : PhoneLink(store, std::move(log), Options{}, parent) {}

PhoneLink::PhoneLink(JSONStore &store, Log log, Options options, QObject *parent)
    : QObject(parent), store_(store), log_(std::move(log)), options_(std::move(options)),
      network_(new QNetworkAccessManager(this)), answerWatch_(new QTimer(this)), ignoredWindow_(new QTimer(this))
{
    answerWatch_->setSingleShot(true);
    connect(answerWatch_, &QTimer::timeout, this, [this] {
        if (lockState_ != LockState::sending)
            return;
        setLockState(LockState::noAnswer);
        log_(QStringLiteral("phone did not answer"));
    });
    ignoredWindow_->setSingleShot(true);
    connect(ignoredWindow_, &QTimer::timeout, this, &PhoneLink::ignoredWindowEnded);
    load();
}

PhoneLink::~PhoneLink()
{
    stopListening();
    if (cursorDirty_)
        persist();
    // The tasks abort their requests, which the network manager still has to be alive for.
    qDeleteAll(findChildren<RelayPublisher *>(Qt::FindDirectChildrenOnly));
    qDeleteAll(findChildren<RelayListener *>(Qt::FindDirectChildrenOnly));
    delete network_;
}

// --- relay address ---------------------------------------------------------------------

std::optional<QUrl> PhoneLink::relayFromText(const QString &text)
{
    QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    // Plain http would show every topic name to the network; it is for a relay on this
    // machine only.
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && isLoopback(url.host())))
        return std::nullopt;
    return url.adjusted(QUrl::StripTrailingSlash);
}

QUrl PhoneLink::relay()
{
    static const QUrl chosen = [] {
        const QString fromEnvironment = qEnvironmentVariable("SORVANEL_RELAY_URL");
        if (!fromEnvironment.isEmpty()) {
            if (std::optional<QUrl> url = relayFromText(fromEnvironment))
                return *url;
        }
        return QUrl(defaultRelay);
    }();
    return chosen;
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
    if (last.isString())
        saved.lastMessageID = last.toString();
    else if (!last.isUndefined() && !last.isNull())
        return std::nullopt;
    // Written by newer versions only; an unreadable value is as good as none.
    const QJsonValue locked = o.value(QLatin1String("lockedSessionID"));
    if (locked.isString())
        saved.lockedSessionID = json::parseUuid(locked.toString());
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
    setPairingState(!saved_ ? PairingState::notPaired
                            : saved_->isConfirmed ? PairingState::paired : PairingState::waitingForPhone);
}

void PhoneLink::persist()
{
    if (!saved_)
        return;
    cursorDirty_ = false;
    store_.savePrivateJson(toJson(*saved_), fileName);
    tightenFile();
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
    case LockState::noAnswer:
        return AppStrings::current().phoneNoAnswerDetail;
    case LockState::needsSetup:
        return AppStrings::current().phoneNeedsSetup;
    default:
        return std::nullopt;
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
    const std::optional<PhonePairing> pairing = PhonePairing::generate();
    if (!pairing) {
        log_(QStringLiteral("phone pairing not started: no random key"));
        return;
    }
    Saved saved;
    saved.pairing = *pairing;
    saved_ = saved;
    ignoredCount_ = 0;
    persist();
    setPairingState(PairingState::waitingForPhone);
    log_(QStringLiteral("phone pairing started"));
    startListening();
}

void PhoneLink::disconnect()
{
    stopListening();
    if (sender_)
        sender_->cancel();
    answerWatch_->stop();
    saved_.reset();
    cursorDirty_ = false;
    store_.remove(fileName);
    setPairingState(PairingState::notPaired);
    setLockState(LockState::idle);
    currentSessionID_.reset();
    log_(QStringLiteral("phone unpaired"));
}

void PhoneLink::resumeListening()
{
    if (saved_)
        startListening();
}

// --- listening -------------------------------------------------------------------------

void PhoneLink::stopListening()
{
    if (!listener_)
        return;
    // Synchronous: a late line of the old stream can never reach the new pairing.
    listener_->stop();
    listener_->deleteLater();
    listener_ = nullptr;
}

void PhoneLink::startListening()
{
    stopListening();
    if (!saved_)
        return;
    RelayListener::Plan plan;
    plan.reconnectPause = options_.timing.reconnectPause;
    plan.idleTimeout = options_.timing.streamIdleTimeout;
    plan.maxLineBytes = maxLineBytes;
    // Each listener carries the token of the pairing it was started for; a line from a
    // replaced one is dropped even if it was already on its way.
    const quint64 token = ++listenerToken_;
    listener_ = new RelayListener(*network_, options_.relay, saved_->pairing.statusTopic(), saved_->lastMessageID,
                                  plan, *options_.clock,
                                  [this, token](const RelayListener::Message &m) { receive(token, m.text, m.id); },
                                  this);
    listener_->start();
}

void PhoneLink::receive(quint64 token, const QString &text, const QString &messageID)
{
    if (token != listenerToken_ || !saved_)
        return;
    saved_->lastMessageID = messageID;
    const std::optional<QByteArray> plain = PhoneWire::open(text, saved_->pairing.key, PhoneWire::fromPhone);
    const std::optional<PhoneStatus> status = plain ? PhoneStatus::decoding(*plain) : std::nullopt;
    if (!status) {
        // Anyone who knows the topic can post to it: keep the cursor in memory and write it
        // with the next real message or when the log window closes, not once per line.
        cursorDirty_ = true;
        noteIgnored();
        return;
    }
    persist();
    switch (status->kind) {
    case PhoneStatus::Kind::hello:
        saved_->isConfirmed = true;
        persist();
        setPairingState(PairingState::paired);
        log_(QStringLiteral("phone paired"));
        if (onPaired)
            onPaired();
        return;
    case PhoneStatus::Kind::thought:
        if (onThought)
            onThought(status->thought);
        return;
    case PhoneStatus::Kind::locked:
    case PhoneStatus::Kind::released:
    case PhoneStatus::Kind::notReady:
        break;
    }
    if (!currentSessionID_ || *currentSessionID_ != status->session)
        return;
    answerWatch_->stop();
    if (status->kind == PhoneStatus::Kind::locked) {
        setLockState(LockState::locked);
        log_(QStringLiteral("phone locked"));
    } else if (status->kind == PhoneStatus::Kind::released) {
        setLockState(LockState::releasedByPhone);
        log_(QStringLiteral("phone released early"));
    } else {
        setLockState(LockState::needsSetup);
        log_(QStringLiteral("phone needs setup"));
    }
}

void PhoneLink::noteIgnored()
{
    if (ignoredWindow_->isActive()) {
        ++ignoredCount_;
        return;
    }
    log_(QStringLiteral("ignored a phone message"));
    ignoredWindow_->start(options_.timing.ignoredLogWindow);
}

void PhoneLink::ignoredWindowEnded()
{
    if (cursorDirty_)
        persist();
    if (ignoredCount_ == 0)
        return;
    log_(QStringLiteral("ignored %1 more phone messages").arg(ignoredCount_));
    ignoredCount_ = 0;
    // Keep counting: a steady flood still gives one line per window.
    ignoredWindow_->start(options_.timing.ignoredLogWindow);
}

// --- sending ---------------------------------------------------------------------------

qint64 PhoneLink::sequenceNumber() const
{
    return qint64(instant::toUnixSeconds(options_.clock->now()) * 1000.0);
}

std::optional<QByteArray> PhoneLink::sealedBody(const QByteArray &message) const
{
    if (!saved_)
        return std::nullopt;
    const std::optional<QString> sealed = PhoneWire::seal(message, saved_->pairing.key, PhoneWire::toPhone);
    if (!sealed)
        return std::nullopt;
    return sealed->toUtf8();
}

QUrl PhoneLink::commandTopicURL() const
{
    QUrl url = options_.relay;
    url.setPath(url.path(QUrl::FullyDecoded) + QLatin1Char('/') + saved_->pairing.commandTopic());
    return url;
}

void PhoneLink::sendStart(const ActiveSession &session)
{
    if (pairingState_ != PairingState::paired)
        return;
    currentSessionID_ = session.id;
    if (saved_ && saved_->lockedSessionID != session.id) {
        saved_->lockedSessionID = session.id;
        persist();
    }
    setLockState(LockState::sending);
    send(PhoneCommand::start(session.id, session.startedAt, session.segments, sequenceNumber()), session.plannedEnd());
    answerWatch_->start(options_.timing.answerWait);
}

void PhoneLink::sendEnd(const ActiveSession &session)
{
    answerWatch_->stop();
    const bool wasCurrent = currentSessionID_ == session.id;
    currentSessionID_.reset();
    if (saved_ && saved_->lockedSessionID) {
        saved_->lockedSessionID.reset();
        persist();
    }
    setLockState(LockState::idle);
    if (wasCurrent && pairingState_ == PairingState::paired)
        send(PhoneCommand::end(session.id, sequenceNumber()), options_.clock->now() + 3600);
}

void PhoneLink::send(const PhoneCommand &command, Instant deadline)
{
    if (!saved_)
        return;
    const std::optional<QByteArray> message = command.encoded();
    if (!message)
        return;
    const std::optional<QByteArray> body = sealedBody(*message);
    if (!body)
        return;
    if (sender_)
        sender_->cancel();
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
    sender_ = new RelayPublisher(*network_, commandTopicURL(), *body, plan, *options_.clock, log_, this);
    sender_->start();
}

void PhoneLink::sendThought(const PhoneThought &thought)
{
    if (pairingState_ != PairingState::paired || !saved_)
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
    auto *task = new RelayPublisher(*network_, commandTopicURL(), *body, plan, *options_.clock, log_, this);
    task->start();
}
