#include "app/phone/relay_publisher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

RelayPublisher::RelayPublisher(QNetworkAccessManager &network, const QUrl &url, const QByteArray &body, Plan plan,
                               const Clock &clock, std::function<void(const QString &)> log, QObject *parent)
    : QObject(parent), network_(network), url_(url), body_(body), plan_(std::move(plan)), clock_(clock),
      log_(std::move(log)), wait_(new QTimer(this))
{
    wait_->setSingleShot(true);
    connect(wait_, &QTimer::timeout, this, [this] {
        if (plan_.maxAttempts > 0 && attempts_ >= plan_.maxAttempts) {
            if (!plan_.givenUpLine.isEmpty())
                log_(plan_.givenUpLine);
            finish();
            return;
        }
        next();
    });
}

RelayPublisher::~RelayPublisher()
{
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
}

void RelayPublisher::start() { next(); }

void RelayPublisher::cancel()
{
    wait_->stop();
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
    finish();
}

void RelayPublisher::next()
{
    if (done_)
        return;
    if (plan_.deadline && !(clock_.now() < *plan_.deadline)) {
        finish();
        return;
    }
    QNetworkRequest request(url_);
    request.setTransferTimeout(plan_.requestTimeout);
    // Without a type the network layer warns and guesses a form encoding; the relay
    // takes the body as the message either way.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
    ++attempts_;
    reply_ = network_.post(request, body_);
    connect(reply_, &QNetworkReply::finished, this, &RelayPublisher::attemptFinished);
}

void RelayPublisher::attemptFinished()
{
    QNetworkReply *reply = reply_;
    reply_ = nullptr;
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() == QNetworkReply::NoError && status.isValid() && status.toInt() == 200) {
        if (!plan_.deliveredLine.isEmpty())
            log_(plan_.deliveredLine);
        finish();
        return;
    }
    wait_->start(plan_.retryWait);
}

void RelayPublisher::finish()
{
    if (done_)
        return;
    done_ = true;
    deleteLater();
}
