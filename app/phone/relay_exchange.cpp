#include "app/phone/relay_exchange.h"

#include "app/phone/relay_client.h"
#include "app/phone/relay_curl_callbacks.h"
#include "core/relay_address.h"

#include <QTimer>
#include <algorithm>
#include <curl/curl.h>

namespace {

// libcurl reads at most this much off the connection at a time.
constexpr qint64 kLargestRead = 16 * 1024;
constexpr qint64 kSmallestRead = 1024;

QString kindOf(RelayExchange::Failure failure)
{
    switch (failure) {
    case RelayExchange::Failure::none: return QStringLiteral("none");
    case RelayExchange::Failure::refused: return QStringLiteral("refused");
    case RelayExchange::Failure::connection: return QStringLiteral("connection");
    case RelayExchange::Failure::tls: return QStringLiteral("tls");
    case RelayExchange::Failure::headerTooLong: return QStringLiteral("header too long");
    case RelayExchange::Failure::headerTimeout: return QStringLiteral("header time limit");
    case RelayExchange::Failure::idle: return QStringLiteral("idle");
    case RelayExchange::Failure::tooMuch: return QStringLiteral("answer too long");
    case RelayExchange::Failure::malformed: return QStringLiteral("malformed");
    case RelayExchange::Failure::aborted: return QStringLiteral("aborted");
    }
    return QString();
}

} // namespace

RelayExchange::RelayExchange(RelayClient &client, const RelayRequest &request)
    : QObject(&client), client_(&client), request_(request), headerLimit_(new QTimer(this)),
      idleLimit_(new QTimer(this))
{
    headerLimit_->setSingleShot(true);
    connect(headerLimit_, &QTimer::timeout, this, [this] {
        end(Failure::headerTimeout, QStringLiteral("The relay did not end its answer's header in time"));
    });
    idleLimit_->setSingleShot(true);
    connect(idleLimit_, &QTimer::timeout, this,
            [this] { end(Failure::idle, QStringLiteral("The relay sent nothing for too long")); });
}

RelayExchange::~RelayExchange()
{
    detach();
    if (client_)
        client_->forget(this);
}

bool RelayExchange::begin()
{
    const QUrl &url = request_.url;
    const QString scheme = url.scheme().toLower();
    // Plain http shows everything to the network: it is for a relay on this machine only.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()
        || !(scheme == QLatin1String("https")
             || (scheme == QLatin1String("http") && relayAddress::isThisMachine(url.host())))) {
        end(Failure::refused, QStringLiteral("Only https, or plain http to this machine, is spoken to a relay"));
        return false;
    }
    easy_ = curl_easy_init();
    if (!easy_) {
        end(Failure::connection, QStringLiteral("No transfer could be made"));
        return false;
    }
    const RelayClient::Limits &limits = client_->limits_;
    const QByteArray address = url.toEncoded();
    curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy_, CURLOPT_URL, address.constData());
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
    // Whatever the environment says, the relay is spoken to directly.
    curl_easy_setopt(easy_, CURLOPT_PROXY, "");
    curl_easy_setopt(easy_, CURLOPT_NOPROXY, "*");
    // The limits below are in terms of HTTP/1.1's header and framing.
    curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!client_->testAuthority_.isEmpty()) {
        const QByteArray authority = client_->testAuthority_.toLocal8Bit();
        curl_easy_setopt(easy_, CURLOPT_CAINFO, authority.constData());
        curl_easy_setopt(easy_, CURLOPT_CAPATH, static_cast<const char *>(nullptr));
    }
    // One exchange a connection: nothing of one answer can spill into the next.
    curl_easy_setopt(easy_, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy_, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    // Whatever ends the transfer (a time limit, an abort, the program's quit) ends it at
    // once, on this thread: a name lookup still under way is left to finish on its own
    // thread and is never waited for.
    curl_easy_setopt(easy_, CURLOPT_QUICK_EXIT, 1L);
    // A body is taken as it comes: nothing is unpacked to many times its size.
    curl_easy_setopt(easy_, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, long(limits.headerTimeout));
    // Each piece of the body fits the read buffer, so one piece is never held back for good.
    curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE,
                     long(std::clamp(request_.readBufferBytes, kSmallestRead, kLargestRead)));
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &RelayCurlCallbacks::header);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &RelayCurlCallbacks::body);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    // The only place that sees the chunk framing and trailers as they came.
    curl_easy_setopt(easy_, CURLOPT_DEBUGFUNCTION, &RelayCurlCallbacks::debug);
    curl_easy_setopt(easy_, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(easy_, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &RelayCurlCallbacks::progress);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    if (request_.post) {
        curl_slist *fields = curl_slist_append(nullptr, "Content-Type: text/plain");
        // Nothing waits for the relay's leave to send the body.
        fields = curl_slist_append(fields, "Expect:");
        fields_ = fields;
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, fields);
        curl_easy_setopt(easy_, CURLOPT_POST, 1L);
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request_.body.size()));
        curl_easy_setopt(easy_, CURLOPT_COPYPOSTFIELDS, request_.body.constData());
    }
    headerLimit_->start(limits.headerTimeout);
    if (curl_multi_add_handle(client_->multi_, easy_) != CURLM_OK) {
        end(Failure::connection, QStringLiteral("No transfer could be started"));
        return false;
    }
    return true;
}

size_t RelayExchange::takeHeaderLine(const char *data, size_t size)
{
    if (failure_ != Failure::none)
        return 0;
    if (headerDone_) {
        // A trailer, counted with the rest of the answer as well. Its fields are header
        // fields too, which libcurl keeps until the exchange ends: the header's cap holds.
        trailerBytes_ += qint64(size);
        if (trailerBytes_ > client_->limits_.maxHeaderBytes) {
            fail(Failure::headerTooLong, QStringLiteral("The relay's answer has an over-long trailer"));
            return 0;
        }
        return size;
    }
    headerBytes_ += qint64(size);
    if (headerBytes_ > client_->limits_.maxHeaderBytes) {
        fail(Failure::headerTooLong, QStringLiteral("The relay's answer has an over-long header"));
        return 0;
    }
    const QByteArrayView line(data, qsizetype(size));
    if (line != "\r\n" && line != "\n")
        return size;
    long code = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code);
    // An interim answer (100, 103) is passed over; the final one follows within the limits.
    if (code >= 100 && code < 200 && code != 101)
        return size;
    if (code < 200 || code > 999) {
        fail(Failure::malformed, QStringLiteral("The relay's answer has no status the client asked for"));
        return 0;
    }
    curl_off_t length = -1;
    curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length >= 0)
        contentLength_ = qint64(length);
    status_ = int(code);
    headerDone_ = true;
    headerNews_ = true;
    headerLimit_->stop();
    if (request_.idleTimeout > 0)
        idleLimit_->start(request_.idleTimeout);
    return size;
}

size_t RelayExchange::takeBody(const char *data, size_t size)
{
    if (failure_ != Failure::none)
        return 0;
    // Taken only while there is room; an empty buffer takes a piece whatever its size (at
    // most one read's worth), or it would wait for good.
    if (!buffer_.isEmpty() && buffer_.size() + qint64(size) > request_.readBufferBytes) {
        paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    buffer_.append(data, qsizetype(size));
    bodyBytes_ += qint64(size);
    news_ = true;
    if (request_.idleTimeout > 0)
        idleLimit_->start(request_.idleTimeout);
    return size;
}

void RelayExchange::countWire(size_t size)
{
    // A new read: libcurl has handed over every piece of the reads before it.
    settledFraming_ = std::max<qint64>(0, answerWire_ - bodyBytes_);
    answerWire_ += qint64(size);
    if (request_.maxAnswerBytes >= 0 && answerWire_ > request_.maxAnswerBytes)
        fail(Failure::tooMuch, QStringLiteral("The relay's answer is longer than it may be"));
}

QByteArray RelayExchange::read(qint64 maxSize)
{
    const QByteArray out = buffer_.left(maxSize);
    buffer_.remove(0, out.size());
    if (paused_ && buffer_.isEmpty())
        resume();
    return out;
}

void RelayExchange::resume()
{
    if (!easy_ || finished_)
        return;
    paused_ = false;
    // libcurl hands over what it held back at once, and reads on from its next turn.
    curl_easy_pause(easy_, CURLPAUSE_CONT);
    client_->scheduleDelivery();
}

void RelayExchange::fail(Failure failure, const QString &reason)
{
    if (failure_ != Failure::none)
        return;
    failure_ = failure;
    errorText_ = reason;
}

void RelayExchange::end(Failure failure, const QString &reason)
{
    if (finished_)
        return;
    if (failure != Failure::none)
        fail(failure, reason);
    detach();
    finished_ = true;
    finishNews_ = true;
    // The reason is the client's own text or libcurl's name of an error: nothing of the
    // request or of the relay's answer is in it.
    if (failure_ != Failure::none && client_ && client_->log_)
        client_->log_(
            QStringLiteral("relay %1 failed (%2): %3")
                .arg(request_.post ? QLatin1String("POST") : QLatin1String("GET"), kindOf(failure_), errorText_));
    if (client_)
        client_->scheduleDelivery();
}

void RelayExchange::detach()
{
    headerLimit_->stop();
    idleLimit_->stop();
    if (easy_) {
        if (client_)
            curl_multi_remove_handle(client_->multi_, easy_);
        curl_easy_cleanup(easy_);
        easy_ = nullptr;
    }
    curl_slist_free_all(static_cast<curl_slist *>(fields_));
    fields_ = nullptr;
}

void RelayExchange::abort()
{
    if (finished_)
        return;
    fail(Failure::aborted, QStringLiteral("Operation canceled"));
    failure_ = Failure::aborted;
    detach();
    finished_ = true;
    buffer_.clear();
}
