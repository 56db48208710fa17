#pragma once

#include "core/clock.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Holds the relay's JSON event stream of one topic open, reads it line by line and hands
// every message line to its handler, then carries that message's id as the cursor it
// resumes from. It reconnects after a pause whenever the stream ends or fails.
class RelayListener : public QObject {
    Q_OBJECT
public:
    struct Message {
        QString id;
        QString text;
        bool operator==(const Message &) const = default;
    };
    using Handler = std::function<void(const Message &)>;

    struct Plan {
        int reconnectPause = 5'000;
        int idleTimeout = 60'000;
        qsizetype maxLineBytes = 64 * 1024;
    };

    RelayListener(QNetworkAccessManager &network, const QUrl &relay, const QString &topic,
                  const std::optional<QString> &cursor, Plan plan, const Clock &clock, Handler handler,
                  QObject *parent = nullptr);
    ~RelayListener() override;

    void start();
    // Synchronous: after it returns the handler is never called again.
    void stop();

    // "latest" until the first message arrives.
    QString cursor() const;
    int connections() const { return connections_; }

    // relay/topic/json?since=cursor, the cursor percent-encoded outside the unreserved set.
    static QUrl streamURL(const QUrl &relay, const QString &topic, const QString &since);
    // The id and sealed text of a message line; nothing for every other line.
    static std::optional<Message> parse(QByteArrayView line);

private:
    void connectStream();
    void readLines();
    void streamEnded();
    void pauseThenReconnect();
    void handleLine(QByteArrayView line);

    QNetworkAccessManager &network_;
    QUrl relay_;
    QString topic_;
    std::optional<QString> cursor_;
    Plan plan_;
    const Clock &clock_;
    Handler handler_;
    QNetworkReply *reply_ = nullptr;
    QTimer *pause_;
    QByteArray buffer_;
    bool stopped_ = false;
    int connections_ = 0;
    // When a fresh pairing's stream drops before its first message, the next connection
    // asks for everything since the first one rather than "latest", so nothing published
    // in between is lost.
    std::optional<qint64> firstConnectedAt_;
};
