#pragma once

#include "app/phone/relay_request.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QSocketNotifier;
class QTimer;
class RelayExchange;
struct RelayCurlCallbacks;
typedef void CURLM;

// The network the relay's tasks share: every exchange is one libcurl transfer on a
// connection of its own, driven by libcurl's multi interface from this thread's event loop
// (its sockets watched with socket notifiers, its time-outs on a timer). Nothing but http
// and https is spoken, https always verified against the host name, plain http only to
// this machine; no proxy is used whatever the environment says, and no redirect is followed.
class RelayClient : public QObject {
    Q_OBJECT
public:
    struct Limits {
        int headerTimeout = 8'000;            // from the start to the end of the final header
        qsizetype maxHeaderBytes = 16 * 1024; // every header line, interim answers' included
    };

    explicit RelayClient(QObject *parent = nullptr);
    ~RelayClient() override;

    using Log = std::function<void(const QString &)>;

    // Where an exchange that fails tells the kind of failure and its reason, never the
    // address or anything sent or received.
    void setLog(Log log) { log_ = std::move(log); }

    void setLimits(const Limits &limits) { limits_ = limits; }
    const Limits &limits() const { return limits_; }

    // Trusts only the certificate authority in this PEM file from now on, for tests that
    // run a relay of their own over https.
    void setTestAuthorityFile(const QString &path) { testAuthority_ = path; }

    // Starts an exchange, a child of this client; its signals come from the event loop,
    // never from inside the call.
    RelayExchange *start(const RelayRequest &request);

private:
    friend class RelayExchange;

    struct Watch {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    friend struct RelayCurlCallbacks;

    void watch(int socket, int what);
    void act(int socket, int flags);
    void takeFinished();
    void scheduleDelivery();
    void deliver();
    void forget(RelayExchange *exchange);

    Limits limits_;
    Log log_;
    QString testAuthority_;
    CURLM *multi_ = nullptr;
    QTimer *timer_;
    QHash<int, Watch> watches_;
    QList<RelayExchange *> exchanges_;
    bool deliveryScheduled_ = false;
};
