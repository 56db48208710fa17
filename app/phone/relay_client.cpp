/*
 * Runs libcurl transfers from Qt's event loop. libcurl names the sockets and the time-out it waits
 * for; when a notifier or the timer fires, act lets it work, collects the transfers that ended and
 * queues a delivery. While libcurl works, the exchanges only set flags, and deliver later turns
 * those into signals: header, body, progress, then finish. Nothing here is locked, so a client and
 * its exchanges belong to one thread.
 */
#include "app/phone/relay_client.h"

#include "app/phone/relay_curl_callbacks.h"
#include "app/phone/relay_exchange.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <curl/curl.h>
#include <mutex>

namespace {

RelayExchange::Failure failureOf(CURLcode code)
{
    switch (code) {
    case CURLE_OK: return RelayExchange::Failure::none;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return RelayExchange::Failure::tls;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_BAD_CONTENT_ENCODING: return RelayExchange::Failure::malformed;
    default: return RelayExchange::Failure::connection;
    }
}

} // namespace

RelayClient::RelayClient(QObject *parent) : QObject(parent), timer_(new QTimer(this))
{
    static std::once_flag initialised;
    // Global set-up is for the whole process, so a second client must not repeat it.
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &RelayCurlCallbacks::socket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &RelayCurlCallbacks::timer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

RelayClient::~RelayClient()
{
    // A copy, because each exchange's destructor calls forget, which removes it from exchanges_.
    // They go before curl_multi_cleanup since they take their handles out of multi_.
    const QList<RelayExchange *> exchanges = exchanges_;
    qDeleteAll(exchanges);
    for (const Watch &w : std::as_const(watches_)) {
        delete w.read;
        delete w.write;
    }
    curl_multi_cleanup(multi_);
}

RelayExchange *RelayClient::start(const RelayRequest &request)
{
    auto *exchange = new RelayExchange(*this, request);
    // Listed before begin: a refused request ends inside begin, and scheduleDelivery looks for
    // news among the listed exchanges only. The caller still gets the exchange and hears of the
    // failure through finished.
    exchanges_.append(exchange);
    exchange->begin();
    return exchange;
}

void RelayClient::watch(int socket, int what)
{
    Watch &w = watches_[socket];
    const auto notifier = [this, socket](QSocketNotifier *&n, QSocketNotifier::Type type, bool wanted, int flag) {
        if (!wanted) {
            if (n)
                n->setEnabled(false);
            return;
        }
        // Made when a direction is first wanted, then switched on and off until libcurl drops the
        // socket.
        if (!n) {
            n = new QSocketNotifier(socket, type, this);
            connect(n, &QSocketNotifier::activated, this, [this, socket, flag] { act(socket, flag); });
        }
        n->setEnabled(true);
    };
    if (what == CURL_POLL_REMOVE) {
        // Maybe called while one of them is being handled: gone once that is over.
        for (QSocketNotifier *n : {w.read, w.write}) {
            if (n) {
                // Disabled at once, as the descriptor may be closed, or its number reused, before
                // the deferred deletion runs.
                n->setEnabled(false);
                n->deleteLater();
            }
        }
        // The reference w dangles from here on, so nothing below may run for a removed socket.
        watches_.remove(socket);
        return;
    }
    // The request is a bit mask: in is 1, out is 2 and both together are 3, while 0 switches both
    // notifiers off and keeps them.
    notifier(w.read, QSocketNotifier::Read, what & CURL_POLL_IN, CURL_CSELECT_IN);
    notifier(w.write, QSocketNotifier::Write, what & CURL_POLL_OUT, CURL_CSELECT_OUT);
}

void RelayClient::act(int socket, int flags)
{
    int running = 0;
    curl_multi_socket_action(multi_, curl_socket_t(socket), flags, &running);
    takeFinished();
    scheduleDelivery();
}

void RelayClient::takeFinished()
{
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        RelayExchange *exchange = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &exchange);
        if (!exchange)
            continue;
        // Copied out first, because end cleans up the easy handle and the message does not outlive
        // it.
        const CURLcode code = message->data.result;
        // libcurl ends an answer whose header line is longer than it holds as if it had
        // run out of memory.
        if (code == CURLE_OUT_OF_MEMORY || (code == CURLE_RECV_ERROR && exchange->lineTooLong_)) {
            exchange->end(RelayExchange::Failure::headerTooLong,
                          QStringLiteral("The relay's answer has a header line longer than the client takes"));
            continue;
        }
        RelayExchange::Failure failure = failureOf(code);
        // An answer that ended before its final header is no answer.
        if (failure == RelayExchange::Failure::none && !exchange->headerDone_)
            failure = RelayExchange::Failure::malformed;
        // A failure the exchange noted itself stands, since only the first is kept. An answer over
        // its limit is stopped by the progress callback, which libcurl reports as an abort and
        // failureOf as connection, yet it still ends as tooMuch.
        exchange->end(failure, QString::fromUtf8(curl_easy_strerror(code)));
    }
}

void RelayClient::scheduleDelivery()
{
    if (deliveryScheduled_)
        return;
    // Bytes off the connection count as news even when they yield no body, as with chunk framing.
    const bool news = std::any_of(exchanges_.cbegin(), exchanges_.cend(), [](const RelayExchange *e) {
        return e->headerNews_ || e->news_ || e->finishNews_ || e->wireBytes() != e->wireSeen_;
    });
    if (!news)
        return;
    deliveryScheduled_ = true;
    // Never from inside libcurl: whoever listens may start, read or end exchanges.
    QMetaObject::invokeMethod(this, &RelayClient::deliver, Qt::QueuedConnection);
}

void RelayClient::deliver()
{
    // Cleared before any signal, so news that a listener causes during the loop queues another
    // delivery.
    deliveryScheduled_ = false;
    // Guarded pointers in a list of their own: a listener may delete any exchange or start new
    // ones, and the new ones wait for the next delivery.
    QList<QPointer<RelayExchange>> exchanges;
    for (RelayExchange *e : std::as_const(exchanges_))
        exchanges.append(e);
    for (const QPointer<RelayExchange> &e : std::as_const(exchanges)) {
        // Asked again before each signal, since the listener of the one before may have aborted or
        // deleted the exchange.
        const auto gone = [&e] { return !e || e->failure_ == RelayExchange::Failure::aborted; };
        if (gone())
            continue;
        if (std::exchange(e->headerNews_, false))
            emit e->headerArrived();
        if (gone())
            continue;
        // The flag drops before the signal: a read that empties a paused buffer makes libcurl hand
        // over more at once, and that sets it anew.
        if (std::exchange(e->news_, false) && e->bytesAvailable() > 0)
            emit e->readyRead();
        if (gone())
            continue;
        if (e->wireBytes() != e->wireSeen_) {
            e->wireSeen_ = e->wireBytes();
            emit e->progressed();
        }
        if (gone())
            continue;
        if (std::exchange(e->finishNews_, false))
            emit e->finished();
    }
}

void RelayClient::forget(RelayExchange *exchange)
{
    exchanges_.removeOne(exchange);
}
