#include "app/phone/relay_listener.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <cmath>

RelayListener::RelayListener(QNetworkAccessManager &network, const QUrl &relay, const QString &topic,
                             const std::optional<QString> &cursor, Plan plan, const Clock &clock, Handler handler,
                             QObject *parent)
    : QObject(parent), network_(network), relay_(relay), topic_(topic), cursor_(cursor), plan_(plan), clock_(clock),
      handler_(std::move(handler)), pause_(new QTimer(this))
{
    pause_->setSingleShot(true);
    connect(pause_, &QTimer::timeout, this, &RelayListener::connectStream);
}

RelayListener::~RelayListener() { stop(); }

void RelayListener::start() { connectStream(); }

void RelayListener::stop()
{
    stopped_ = true;
    pause_->stop();
    if (reply_) {
        QNetworkReply *reply = reply_;
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

QString RelayListener::cursor() const { return cursor_.value_or(QStringLiteral("latest")); }

QUrl RelayListener::streamURL(const QUrl &relay, const QString &topic, const QString &since)
{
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
    QNetworkRequest request(url);
    request.setTransferTimeout(plan_.idleTimeout);
    buffer_.clear();
    reply_ = network_.get(request);
    connect(reply_, &QNetworkReply::readyRead, this, &RelayListener::readLines);
    connect(reply_, &QNetworkReply::finished, this, &RelayListener::streamEnded);
}

void RelayListener::readLines()
{
    QNetworkReply *reply = reply_;
    while (reply && reply == reply_ && !stopped_ && reply->bytesAvailable() > 0) {
        const QByteArray chunk = reply->read(16 * 1024);
        qsizetype start = 0;
        for (;;) {
            const qsizetype nl = chunk.indexOf('\n', start);
            if (nl < 0)
                break;
            buffer_.append(chunk.constData() + start, nl - start);
            start = nl + 1;
            QByteArray line;
            line.swap(buffer_);
            if (line.endsWith('\r'))
                line.chop(1);
            handleLine(line);
            if (stopped_ || reply != reply_)
                return;
        }
        buffer_.append(chunk.constData() + start, chunk.size() - start);
        if (buffer_.size() > plan_.maxLineBytes) {
            // An endless line: give up this stream rather than hold it all.
            buffer_.clear();
            buffer_.squeeze();
            reply_ = nullptr;
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
            pauseThenReconnect();
            return;
        }
    }
}

void RelayListener::streamEnded()
{
    QNetworkReply *reply = reply_;
    if (!reply)
        return;
    readLines();
    if (reply != reply_ || stopped_)
        return;
    reply_ = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    if (!buffer_.isEmpty()) {
        QByteArray line;
        line.swap(buffer_);
        handleLine(line);
        if (stopped_)
            return;
    }
    buffer_.clear();
    pauseThenReconnect();
}

void RelayListener::pauseThenReconnect()
{
    if (!stopped_)
        pause_->start(plan_.reconnectPause);
}

void RelayListener::handleLine(QByteArrayView line)
{
    const std::optional<Message> message = parse(line);
    if (!message)
        return;
    handler_(*message);
    cursor_ = message->id;
}
