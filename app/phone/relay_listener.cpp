/*
 * Holds one HTTP answer open, cuts its bytes into lines and passes the parsed messages to the
 * handler. connectStream() opens an exchange whose signals lead to readLines() and streamEnded().
 * Whether a stream ends by itself or through dropFlood(), pauseThenReconnect() leads back to
 * connectStream(). The handler and the budget can both close the exchange in the middle of a read,
 * so the code compares reply_ and stopped_ again after calling out. Useless lines, over-long lines
 * and framing all draw on the one budget kept by reject().
 */
#include "app/phone/relay_listener.h"

#include "app/phone/relay_client.h"
#include "app/phone/relay_exchange.h"
#include "core/relay_cursor.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <algorithm>
#include <cmath>

// An implausible saved cursor counts as none, so the first request then asks for "latest".
RelayListener::RelayListener(RelayClient &network, const QUrl &relay, const QString &topic,
                             const std::optional<QString> &cursor, Plan plan, const Clock &clock, Handler handler,
                             QObject *parent)
    : QObject(parent), network_(network), relay_(relay), topic_(topic),
      cursor_(cursor && relayCursor::isPlausible(*cursor) ? cursor : std::nullopt), plan_(plan), clock_(clock),
      handler_(std::move(handler)), pause_(new QTimer(this))
{
    pause_->setSingleShot(true);
    connect(pause_, &QTimer::timeout, this, &RelayListener::connectStream);
}

RelayListener::~RelayListener()
{
    stop();
}

void RelayListener::start()
{
    connectStream();
}

void RelayListener::stop()
{
    stopped_ = true;
    pause_->stop();
    closeReply();
}

QString RelayListener::cursor() const
{
    return cursor_.value_or(QStringLiteral("latest"));
}

QUrl RelayListener::streamURL(const QUrl &relay, const QString &topic, const QString &since)
{
    // Topic and cursor are percent-encoded before they are joined, so a slash in a topic becomes
    // %2F and not a further path segment.
    QByteArray url = relay.toEncoded(QUrl::StripTrailingSlash);
    url += '/';
    url += QUrl::toPercentEncoding(topic);
    url += "/json?since=";
    url += QUrl::toPercentEncoding(since);
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

std::optional<RelayListener::Message> RelayListener::parse(QByteArrayView line)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue event = o.value(QLatin1String("event"));
    const QJsonValue id = o.value(QLatin1String("id"));
    const QJsonValue message = o.value(QLatin1String("message"));
    if (!event.isString() || event.toString() != QLatin1String("message") || !id.isString() || !message.isString())
        return std::nullopt;
    return Message{id.toString(), message.toString()};
}

void RelayListener::connectStream()
{
    if (stopped_)
        return;
    QString since = cursor();
    // Only reached on a reconnection with no message yet. If the first connection was made at
    // 1000.7, firstConnectedAt_ is 940, and this request asks for everything since 940 while the
    // first one asked for "latest".
    if (!cursor_ && firstConnectedAt_) {
        since = QString::number(*firstConnectedAt_);
    } else if (!cursor_) {
        // A minute early, for a relay whose clock runs behind ours; what a fresh topic
        // holds from then on is still this pairing's.
        firstConnectedAt_ = qint64(std::floor(instant::toUnixSeconds(clock_.now()))) - 60;
    }
    const QUrl url = streamURL(relay_, topic_, since);
    ++connections_;
    if (!url.isValid()) {
        pauseThenReconnect();
        return;
    }
    RelayRequest request;
    request.url = url;
    request.idleTimeout = plan_.idleTimeout;
    // The network layer stops reading from the relay while this much waits to be read.
    request.readBufferBytes = plan_.readBufferBytes;
    buffer_.clear();
    skippingLine_ = false;
    rejectedLines_ = 0;
    rejectedBytes_ = 0;
    windowStart_ = clock_.now();
    connectedAt_ = windowStart_;
    // framingBytes() counts from zero for each exchange, so the charged total has to start over
    // with it.
    framingCharged_ = 0;
    reply_ = network_.start(request);
    connect(reply_, &RelayExchange::readyRead, this, &RelayListener::readLines);
    // Framing can arrive without any body, when readyRead would not tell of it, so it is charged
    // on every progress signal.
    connect(reply_, &RelayExchange::progressed, this, [this] {
        if (!chargeFraming())
            dropFlood();
    });
    connect(reply_, &RelayExchange::finished, this, &RelayListener::streamEnded);
}

bool RelayListener::chargeFraming()
{
    if (!reply_)
        return true;
    const qint64 framing = reply_->framingBytes();
    if (framing <= framingCharged_)
        return true;
    // The exchange reports a running total and only its growth is charged: with 300 charged before
    // and 420 reported now, 120 go to the budget.
    const qint64 more = framing - framingCharged_;
    framingCharged_ = framing;
    return reject(more, false);
}

void RelayListener::readLines()
{
    RelayExchange *reply = reply_;
    // A handled line can stop the listener or drop the stream, which replaces or clears reply_;
    // the local copy shows whether this exchange is still the current one.
    while (reply && reply == reply_ && !stopped_ && reply->bytesAvailable() > 0) {
        peakBuffered_ = std::max(peakBuffered_, buffer_.size() + reply->bytesAvailable());
        const QByteArray chunk = reply->read(16 * 1024);
        qsizetype start = 0;
        while (start < chunk.size()) {
            const qsizetype nl = chunk.indexOf('\n', start);
            const qsizetype end = nl < 0 ? chunk.size() : nl;
            if (skippingLine_) {
                // The rest of an over-long line: counted, never kept.
                skippingLine_ = nl < 0;
                if (!reject(end - start, false))
                    return dropFlood();
            } else if (buffer_.size() + (end - start) > plan_.maxLineBytes) {
                // A line of exactly maxLineBytes is still kept, a carriage return included; one
                // byte more drops it. It counts as one useless line here, and what follows of it
                // adds bytes only.
                const qint64 dropped = buffer_.size() + (end - start);
                buffer_.clear();
                buffer_.squeeze();
                skippingLine_ = nl < 0;
                if (!reject(dropped, true))
                    return dropFlood();
            } else {
                buffer_.append(chunk.constData() + start, end - start);
                if (nl >= 0) {
                    // The line is moved out first, so buffer_ is already empty and ready for the
                    // next line when the handler runs.
                    QByteArray line;
                    line.swap(buffer_);
                    if (line.endsWith('\r'))
                        line.chop(1);
                    handleLine(line);
                    if (stopped_ || reply != reply_)
                        return;
                }
            }
            start = nl < 0 ? chunk.size() : nl + 1;
        }
    }
}

bool RelayListener::reject(qint64 bytes, bool line)
{
    const Instant now = clock_.now();
    // The window starts anew at the first rejection after it has run out, not on a timer. Plan
    // times are milliseconds and clock differences seconds, hence the division.
    if (now - windowStart_ >= plan_.rejectedWindow / 1000.0) {
        windowStart_ = now;
        rejectedLines_ = 0;
        rejectedBytes_ = 0;
    }
    rejectedBytes_ += bytes;
    if (line)
        ++rejectedLines_;
    // Reaching a limit is still allowed: with 100 lines, the 100th useless one passes and the
    // 101st spends the budget.
    return rejectedLines_ <= plan_.rejectedLines && rejectedBytes_ <= plan_.rejectedBytes;
}

void RelayListener::dropFlood()
{
    ++floodDrops_;
    // Counted before pauseThenReconnect(), which derives the pause from it. The cursor stays, so
    // the next stream resumes after the last message taken.
    ++dropsInARow_;
    closeReply();
    buffer_.clear();
    buffer_.squeeze();
    skippingLine_ = false;
    pauseThenReconnect();
}

void RelayListener::closeReply()
{
    RelayExchange *reply = reply_;
    if (!reply)
        return;
    // Cleared before the abort, so that nothing takes the closing exchange for the current one.
    // Deletion is deferred because this can run inside one of the exchange's own signals.
    reply_ = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void RelayListener::streamEnded()
{
    RelayExchange *reply = reply_;
    if (!reply)
        return;
    // What is still buffered is read before the framing is charged, since framingBytes() can lag
    // behind while body waits to be read.
    readLines();
    if (reply != reply_ || stopped_)
        return;
    if (!chargeFraming()) {
        dropFlood();
        return;
    }
    reply_ = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    // A relay that refuses the request itself would refuse it again with the same cursor,
    // for good: the stream starts over from the latest. Being busy is no refusal.
    const int status = reply->status();
    if (status >= 400 && status < 500 && status != 408 && status != 429) {
        cursor_.reset();
        firstConnectedAt_.reset();
    }
    // A stream the relay served for a while ends as streams do: the pause after it is the
    // ordinary one again, whatever floods came before.
    if (status == 200 && clock_.now() - connectedAt_ >= plan_.healthyStream / 1000.0)
        dropsInARow_ = 0;
    // The last line may come without a newline and is handled all the same; the rest of an
    // over-long line is not. If handling it drops a flood, the pause started there is simply
    // started again below.
    if (!buffer_.isEmpty() && !skippingLine_) {
        QByteArray line;
        line.swap(buffer_);
        handleLine(line);
        if (stopped_)
            return;
    }
    buffer_.clear();
    skippingLine_ = false;
    pauseThenReconnect();
}

void RelayListener::pauseThenReconnect()
{
    if (stopped_)
        return;
    // The first drop of a flood pauses as long as any reconnection; each further drop in a
    // row doubles it, up to the longest.
    qint64 pause = plan_.reconnectPause;
    // With the default plan, no drop or one gives 5 s, two 10 s, three 20 s; the seventh would
    // give 320 s and is cut to 300 s.
    for (int i = 1; i < dropsInARow_ && pause < plan_.longestReconnectPause; ++i)
        pause *= 2;
    lastPause_ = int(std::min<qint64>(pause, plan_.longestReconnectPause));
    pause_->start(lastPause_);
}

void RelayListener::handleLine(QByteArrayView line)
{
    const std::optional<Message> message = parse(line);
    if (!message) {
        if (!reject(line.size(), true))
            dropFlood();
        return;
    }
    // The handler may call stop() but must not destroy the listener, whose members are read right
    // after.
    const bool useful = handler_(*message);
    if (stopped_)
        return;
    // The cursor moves on even when the message was of no use, so it is not asked for again. A
    // handler that stopped the listener leaves the cursor before this message.
    if (relayCursor::isPlausible(message->id))
        cursor_ = message->id;
    if (useful)
        dropsInARow_ = 0;
    else if (!reject(line.size(), true))
        dropFlood();
}
