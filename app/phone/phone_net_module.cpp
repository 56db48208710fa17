// The phone link's module: the network, encryption and QR code parts behind PhoneNet. The
// program loads it only when a phone link first needs one of them.

#include "app/phone/phone_net.h"
#include "app/phone/qr_code.h"
#include "app/phone/relay_client.h"
#include "core/phone_wire.h"

namespace {

// Hides the relay classes behind plain QObject pointers and casts them back when they return. The
// casts are unchecked, so a network must come from makeNetwork, a listener from startListener and
// a publisher from startPublisher.
class ModulePhoneNet final : public PhoneNet {
public:
    std::optional<PhonePairing> generatePairing() const override { return PhonePairing::generate(); }

    std::optional<QString> seal(const QByteArray &message, const QByteArray &key,
                                const QString &direction) const override
    {
        return PhoneWire::seal(message, key, direction);
    }

    std::optional<QByteArray> open(const QString &text, const QByteArray &key, const QString &direction) const override
    {
        return PhoneWire::open(text, key, direction);
    }

    std::optional<QImage> qrImage(const QString &text, double size) const override { return QRCode::image(text, size); }

    QObject *makeNetwork(QObject *parent, Log log) const override
    {
        auto *network = new RelayClient(parent);
        // Set before anyone can start an exchange on the client, so the first failure is already
        // told.
        network->setLog(std::move(log));
        return network;
    }

    QObject *startListener(QObject &network, const QUrl &relay, const QString &topic,
                           const std::optional<QString> &cursor, const RelayListener::Plan &plan, const Clock &clock,
                           RelayListener::Handler handler, QObject *parent) const override
    {
        auto *listener = new RelayListener(static_cast<RelayClient &>(network), relay, topic, cursor, plan, clock,
                                           std::move(handler), parent);
        listener->start();
        return listener;
    }

    void stopListener(QObject *listener) const override { static_cast<RelayListener *>(listener)->stop(); }

    QObject *startPublisher(QObject &network, const QUrl &url, const QByteArray &body, const RelayPublisher::Plan &plan,
                            const Clock &clock, Log log, QObject *parent) const override
    {
        auto *publisher =
            new RelayPublisher(static_cast<RelayClient &>(network), url, body, plan, clock, std::move(log), parent);
        publisher->start();
        return publisher;
    }

    void cancelPublisher(QObject *publisher) const override { static_cast<RelayPublisher *>(publisher)->cancel(); }

    // Takes direct children only, so a task with another parent stays. findChildren returns a list
    // of its own, which lets each deleted task leave the owner's children without disturbing the
    // walk.
    void deleteRelayTasks(QObject *owner) const override
    {
        // The tasks abort their requests, which the relay client still has to be alive for.
        qDeleteAll(owner->findChildren<RelayPublisher *>(Qt::FindDirectChildrenOnly));
        qDeleteAll(owner->findChildren<RelayListener *>(Qt::FindDirectChildrenOnly));
    }
};

} // namespace

// C linkage keeps the symbol's name unmangled, so dlsym finds it by the string in entryPoint; the
// two spellings have to stay equal. Default visibility exports it even from a build that hides its
// symbols.
extern "C" __attribute__((visibility("default"))) PhoneNet *sorvanel_phone_net(int version)
{
    // Made at the first call and owned by the module, so callers must not delete it.
    static ModulePhoneNet net;
    // With version at 3, a call with 3 gets the object and a call with 2 gets null, which loadFrom
    // reports as another version.
    return version == PhoneNet::version ? &net : nullptr;
}
