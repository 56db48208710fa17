/*
 * Sends one body as a series of POST attempts, one at a time. next() opens an attempt, and its
 * header, body, end or time limit can each lead to conclude(), which either reports delivery or
 * starts the wait before the following attempt. The object ends through finish() and deletes
 * itself, so its owner must not use it after that.
 */
#include "app/phone/relay_publisher.h"

#include "app/phone/relay_client.h"
#include "app/phone/relay_exchange.h"

#include <QTimer>
#include <algorithm>

RelayPublisher::RelayPublisher(RelayClient &network, const QUrl &url, const QByteArray &body, Plan plan,
                               const Clock &clock, std::function<void(const QString &)> log, QObject *parent)
    : QObject(parent), network_(network), url_(url), body_(body), plan_(std::move(plan)), clock_(clock),
      log_(std::move(log)), wait_(new QTimer(this)), attemptLimit_(new QTimer(this))
{
    attemptLimit_->setSingleShot(true);
    connect(attemptLimit_, &QTimer::timeout, this, &RelayPublisher::attemptTimedOut);
    wait_->setSingleShot(true);
    connect(wait_, &QTimer::timeout, this, [this] {
        // The limit is checked after the wait, so with three attempts the given-up line is logged
        // one retryWait after the third failure.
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

void RelayPublisher::start()
{
    next();
}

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
    // Reaching the deadline exactly already ends the work, without a log line or the delivered
    // callback.
    if (plan_.deadline && !(clock_.now() < *plan_.deadline)) {
        finish();
        return;
    }
    RelayRequest request;
    request.url = url_;
    request.post = true;
    request.body = body_;
    request.readBufferBytes = maxBodyBytes;
    request.maxAnswerBytes = maxAnswerBytes;
    ++attempts_;
    // A 200 left from an earlier attempt would make this one count as delivered.
    status_.reset();
    bodyRead_ = 0;
    reply_ = network_.start(request);
    connect(reply_, &RelayExchange::headerArrived, this, &RelayPublisher::statusArrived);
    connect(reply_, &RelayExchange::readyRead, this, &RelayPublisher::bodyArrived);
    connect(reply_, &RelayExchange::finished, this, &RelayPublisher::attemptFinished);
    attemptLimit_->start(plan_.requestTimeout);
}

void RelayPublisher::statusArrived()
{
    status_ = reply_->status();
    // A refusal ends by itself, its body bounded by the answer's limit and the time limit.
    if (*status_ != 200)
        return;
    // Delivered. A short answer is let finish; an answer of unknown or greater length is
    // not waited for.
    const std::optional<qint64> length = reply_->contentLength();
    // A stated length of 4096 is waited for; 4097, or none at all, concludes at once.
    if (!length || *length > maxBodyBytes)
        conclude(true);
}

void RelayPublisher::bodyArrived()
{
    // Read and dropped: the body is never of use, only how much of it came.
    peakHeld_ = std::max(peakHeld_, reply_->bytesAvailable());
    bodyRead_ += reply_->read(reply_->bytesAvailable()).size();
    // An attempt without a status compares unequal to 200 and so counts as failed, as does any
    // other status, 201 included.
    if (bodyRead_ >= maxBodyBytes)
        conclude(status_ == 200);
}

void RelayPublisher::attemptFinished()
{
    if (!status_ && reply_->status() != 0)
        status_ = reply_->status();
    conclude(status_ == 200);
}

void RelayPublisher::attemptTimedOut()
{
    // A 200 whose body is still dawdling is a delivery; trying again would post the message twice.
    conclude(status_ == 200);
}

void RelayPublisher::conclude(bool delivered)
{
    RelayExchange *reply = reply_;
    if (!reply)
        return;
    // Clearing reply_ first makes any later call for the same attempt return early, so an attempt
    // is concluded once.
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
    // The flag keeps next() from opening another attempt before the deferred deletion takes place.
    done_ = true;
    deleteLater();
}
