#include "app/phone/relay_publisher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <algorithm>

RelayPublisher::RelayPublisher(QNetworkAccessManager &network, const QUrl &url, const QByteArray &body, Plan plan,
                               const Clock &clock, std::function<void(const QString &)> log, QObject *parent)
    : QObject(parent), network_(network), url_(url), body_(body), plan_(std::move(plan)), clock_(clock),
      log_(std::move(log)), wait_(new QTimer(this)), attemptLimit_(new QTimer(this))
{
    attemptLimit_->setSingleShot(true);
    connect(attemptLimit_, &QTimer::timeout, this, &RelayPublisher::attemptTimedOut);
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
    attemptLimit_->stop();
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
    // The relay protocol has no redirects; one could send the topic anywhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Without a type the network layer warns and guesses a form encoding; the relay
    // takes the body as the message either way.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
    ++attempts_;
    status_.reset();
    reply_ = network_.post(request, body_);
    reply_->setReadBufferSize(maxBodyBytes);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &RelayPublisher::statusArrived);
    connect(reply_, &QNetworkReply::readyRead, this, [this] {
        if (!reply_)
            return;
        peakHeld_ = std::max(peakHeld_, reply_->bytesAvailable());
        if (reply_->bytesAvailable() >= maxBodyBytes)
            conclude(status_ == 200);
    });
    connect(reply_, &QNetworkReply::finished, this, &RelayPublisher::attemptFinished);
    attemptLimit_->start(plan_.requestTimeout);
}

void RelayPublisher::statusArrived()
{
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    status_ = status.toInt();
    // A refusal ends by itself, its body bounded by the read buffer and the time limit.
    if (*status_ != 200)
        return;
    // Delivered. A short answer is let finish; an answer of unknown or greater length is
    // not waited for.
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid() || length.toLongLong() > maxBodyBytes)
        conclude(true);
}

void RelayPublisher::attemptFinished()
{
    if (!status_) {
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid())
            status_ = status.toInt();
    }
    conclude(status_ == 200);
}

void RelayPublisher::attemptTimedOut() { conclude(status_ == 200); }

void RelayPublisher::conclude(bool delivered)
{
    QNetworkReply *reply = reply_;
    if (!reply)
        return;
    reply_ = nullptr;
    attemptLimit_->stop();
    reply->disconnect(this);
    if (!reply->isFinished())
        reply->abort();
    reply->deleteLater();
    if (delivered) {
        if (!plan_.deliveredLine.isEmpty())
            log_(plan_.deliveredLine);
        if (plan_.delivered)
            plan_.delivered();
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
