#pragma once

#include "core/clock.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QTimer;
class RelayClient;
class RelayExchange;

// Holds the relay's JSON event stream of one topic open, reads it line by line and hands
// every message line to its handler, then carries that message's id as the cursor it
// resumes from (any id a cursor may be; another is passed over, and a cursor the relay
// refuses gives way to the latest). It reconnects after a pause whenever the stream ends or
// fails.
//
// The relay is not trusted to be kind: the network layer holds at most a small read
// buffer, a line longer than the limit is dropped while it arrives (never held whole), and
// lines that bring nothing of use, and every byte of chunk framing and trailers, have a
// budget per window; past it the stream is dropped
// and opened again after a pause that doubles with each such drop in a row, from the
// ordinary pause on, until a useful message or a stream that stays healthy for a while.
class RelayListener : public QObject {
    Q_OBJECT
public:
    struct Message {
        QString id;
        QString text;
        bool operator==(const Message &) const = default;
    };
    // True when the message was of use; false counts against the stream's budget.
    using Handler = std::function<bool(const Message &)>;

    struct Plan {
        int reconnectPause = 5'000;
        int longestReconnectPause = 300'000;
        int idleTimeout = 60'000;
        qsizetype maxLineBytes = 64 * 1024;
        qint64 readBufferBytes = 64 * 1024;
        int rejectedLines = 100;
        qint64 rejectedBytes = 1024 * 1024;
        int rejectedWindow = 60'000;
        // A stream that stayed open this long sets the pause after a flood back to the first.
        int healthyStream = 60'000;
    };

    RelayListener(RelayClient &network, const QUrl &relay, const QString &topic, const std::optional<QString> &cursor,
                  Plan plan, const Clock &clock, Handler handler, QObject *parent = nullptr);
    ~RelayListener() override;

    void start();
    // Synchronous: after it returns the handler is never called again.
    void stop();

    // "latest" until the first message arrives.
    QString cursor() const;
    int connections() const { return connections_; }
    // Streams dropped for bringing too much that was of no use.
    int floodDrops() const { return floodDrops_; }
    // The pause before the latest reconnection, in milliseconds.
    int lastPause() const { return lastPause_; }
    // The most bytes held at once: the part of a line read so far and what the network
    // layer holds for reading.
    qint64 peakBufferedBytes() const { return peakBuffered_; }

    // relay/topic/json?since=cursor, the cursor percent-encoded outside the unreserved set.
    static QUrl streamURL(const QUrl &relay, const QString &topic, const QString &since);
    // The id and sealed text of a message line; nothing for every other line.
    static std::optional<Message> parse(QByteArrayView line);

private:
    void connectStream();
    void readLines();
    // Charges the framing the stream carried since the last call to the budget; false when
    // the budget is spent.
    bool chargeFraming();
    void streamEnded();
    void pauseThenReconnect();
    void handleLine(QByteArrayView line);
    // Counts useless bytes (and, when `line`, one more useless line) against the window's
    // budget; false when the budget is spent.
    bool reject(qint64 bytes, bool line);
    void dropFlood();
    void closeReply();

    RelayClient &network_;
    QUrl relay_;
    QString topic_;
    std::optional<QString> cursor_;
    Plan plan_;
    const Clock &clock_;
    Handler handler_;
    RelayExchange *reply_ = nullptr;
    qint64 framingCharged_ = 0;
    QTimer *pause_;
    QByteArray buffer_;
    // Inside a line past the limit: everything up to its end is dropped.
    bool skippingLine_ = false;
    bool stopped_ = false;
    int connections_ = 0;
    int floodDrops_ = 0;
    int dropsInARow_ = 0;
    int lastPause_ = 0;
    Instant connectedAt_ = 0;
    int rejectedLines_ = 0;
    qint64 rejectedBytes_ = 0;
    Instant windowStart_ = 0;
    qint64 peakBuffered_ = 0;
    // When a fresh pairing's stream drops before its first message, the next connection
    // asks for everything since the first one rather than "latest", so nothing published
    // in between is lost.
    std::optional<qint64> firstConnectedAt_;
};
