#pragma once

#include "app/phone/relay_listener.h"
#include "app/phone/relay_publisher.h"
#include "core/clock.h"
#include "core/phone_pairing.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QObject;

// What the phone link needs of the network, encryption and QR code libraries. It lives in a
// module of its own, loaded the first time a phone link needs any of it, so a program with no
// phone paired starts (and runs) without those libraries.
//
// Only this interface crosses into the module: the relay's tasks are handed back as plain
// objects, and everything done with them goes through here.
class PhoneNet {
public:
    // Raised whenever this interface changes; a module built for another one is not used.
    static constexpr int version = 3;
    // The module's entry point: a pointer to its PhoneNet for `version`, null for any other.
    static constexpr const char *entryPoint = "sorvanel_phone_net";
    using Entry = PhoneNet *(*)(int version);

    using Log = std::function<void(const QString &)>;

    virtual ~PhoneNet() = default;

    // The module beside the program (or in its installed library folder), loaded at the
    // first call; null when it cannot be, with the reason (the same each time) in `problem`.
    static PhoneNet *shared(QString *problem = nullptr);
    // The module at `path`; null when it cannot be loaded or is of another version.
    static PhoneNet *loadFrom(const QString &path, QString *problem = nullptr);

    // A fresh pairing from the system's generator; nothing when the generator fails.
    virtual std::optional<PhonePairing> generatePairing() const = 0;
    // The sealed envelope of `message` with a fresh nonce; nothing when it cannot be made.
    virtual std::optional<QString> seal(const QByteArray &message, const QByteArray &key,
                                        const QString &direction) const = 0;
    // The message inside an envelope; nothing for text that does not open under the key.
    virtual std::optional<QByteArray> open(const QString &text, const QByteArray &key,
                                           const QString &direction) const = 0;
    // The QR code of `text`, `size` logical pixels square; nothing when it does not fit.
    virtual std::optional<QImage> qrImage(const QString &text, double size) const = 0;

    // The relay client the relay's tasks share (a RelayClient), a child of `parent`; every
    // exchange with the relay that fails is told to `log`.
    virtual QObject *makeNetwork(QObject *parent, Log log) const = 0;
    // A listener on one topic, started, a child of `parent`.
    virtual QObject *startListener(QObject &network, const QUrl &relay, const QString &topic,
                                   const std::optional<QString> &cursor, const RelayListener::Plan &plan,
                                   const Clock &clock, RelayListener::Handler handler, QObject *parent) const = 0;
    // Synchronous: after it returns the listener's handler is never called again.
    virtual void stopListener(QObject *listener) const = 0;
    // A publisher of one message, started, a child of `parent`.
    virtual QObject *startPublisher(QObject &network, const QUrl &url, const QByteArray &body,
                                    const RelayPublisher::Plan &plan, const Clock &clock, Log log,
                                    QObject *parent) const = 0;
    virtual void cancelPublisher(QObject *publisher) const = 0;
    // Deletes the listeners and publishers among `owner`'s children at once.
    virtual void deleteRelayTasks(QObject *owner) const = 0;
};
