#pragma once

#include "core/clock.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

class QTimer;
class RelayClient;
class RelayExchange;

// Posts one sealed message to a relay topic until the relay takes it (HTTP 200) or the
// plan gives up: a deadline for commands, a number of attempts for thoughts. Every
// attempt carries the same bytes.
//
// An attempt is judged by the status line alone. The answer's body is of no use: a small
// one is let finish, anything more is cut off, no more than a few KiB of it are ever held,
// and an answer whose bytes on the wire (chunk framing and trailers included) pass a few
// KiB more ends the attempt. Every attempt ends by its time limit, however slowly or
// quickly the relay answers.
class RelayPublisher : public QObject {
    Q_OBJECT
public:
    struct Plan {
        std::optional<Instant> deadline; // no attempt at or after it
        int maxAttempts = 0;             // 0: no limit
        int retryWait = 5'000;           // after each failed attempt
        int requestTimeout = 15'000;     // the whole attempt, first byte to last
        QString deliveredLine;           // logged on delivery, when not empty
        QString givenUpLine;             // logged after the last failed attempt
        std::function<void()> delivered; // called once the relay has taken the message
    };

    RelayPublisher(RelayClient &network, const QUrl &url, const QByteArray &body, Plan plan, const Clock &clock,
                   std::function<void(const QString &)> log, QObject *parent = nullptr);
    ~RelayPublisher() override;

    void start();
    // Stops at once: a request under way is aborted, a wait ends, nothing is logged.
    void cancel();

    int attempts() const { return attempts_; }
    // The most bytes of an answer held at once, over every attempt.
    qint64 peakHeldBytes() const { return peakHeld_; }

    // The largest answer body an attempt waits for.
    static constexpr qint64 maxBodyBytes = 4096;
    // The most an answer may send after its header, framing included.
    static constexpr qint64 maxAnswerBytes = 2 * maxBodyBytes;

private:
    void next();
    void statusArrived();
    void bodyArrived();
    void attemptFinished();
    void attemptTimedOut();
    // Ends the attempt under way, delivered or not.
    void conclude(bool delivered);
    void finish();

    RelayClient &network_;
    QUrl url_;
    QByteArray body_;
    Plan plan_;
    const Clock &clock_;
    std::function<void(const QString &)> log_;
    RelayExchange *reply_ = nullptr;
    qint64 bodyRead_ = 0;
    QTimer *wait_;
    QTimer *attemptLimit_;
    std::optional<int> status_;
    int attempts_ = 0;
    qint64 peakHeld_ = 0;
    bool done_ = false;
};
