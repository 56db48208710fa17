#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// A small publish/subscribe relay on 127.0.0.1 for tests: POST /TOPIC stores a message
// and sends it to the topic's open streams; GET /TOPIC/json?since=CURSOR answers with a
// stream of JSON lines (an "open" event, the messages after the cursor, then new ones
// as they come) that stays open until the relay drops it. Switches make it fail, or
// answer as a hostile or broken relay would.
class TestRelay : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray path;  // as sent, still percent-encoded
        QByteArray query; // as sent, without "?"
        QByteArray body;
    };
    struct Message {
        QString id;
        qint64 time = 0;
        QString topic;
        QString text;
    };

    // Answers of a hostile or broken relay:
    // - endlessBody: 200 and then a body that never ends, as fast as the client takes it;
    // - slowDrip: the whole answer (200, then an endless body) one byte at a time, slowly;
    // - junkFlood: a 200 stream of lines that are no messages, as fast as the client takes them;
    // - endlessLine: a 200 stream of one line that never ends;
    // - redirect: 307 to the same path and query at the redirect target;
    // - endlessRefusal: 500 and then a body that never ends, as fast as the client takes it;
    // - endlessHeader: a status line and then header fields that never end;
    // - endlessTrailer: a chunked answer's last chunk, then trailer fields that never end;
    // - junkAfterChunk: chunks whose data is followed by junk before the line break;
    // - chunkExtensions: one-byte chunks, each with a kilobyte of chunk extensions;
    // - scripted: the bytes given with setScriptedAnswer(), the connection then kept open.
    // The chunked ones answer a stream with 200 and a publish with 500. The endless ones go
    // at the flood rate when one is set.
    enum class Misbehaviour {
        endlessBody,
        slowDrip,
        junkFlood,
        endlessLine,
        redirect,
        endlessRefusal,
        endlessHeader,
        endlessTrailer,
        junkAfterChunk,
        chunkExtensions,
        scripted,
    };

    // A request whose head is longer is answered 431 and its connection closed, as relays do.
    static constexpr qsizetype maxRequestHead = 8 * 1024;

    // A relay over https with this certificate and key.
    struct Tls {
        QByteArray certificatePem;
        QByteArray keyPem;
    };

    explicit TestRelay(QObject *parent = nullptr);
    explicit TestRelay(const Tls &tls, QObject *parent = nullptr);
    ~TestRelay() override;

    QUrl url() const;

    // Publishing: every POST is answered with `status` (200 unless set), and the next
    // `count` POSTs with `failStatus` first. Only a 200 stores the message.
    void setPublishStatus(int status) { publishStatus_ = status; }
    void failNextPublishes(int count, int failStatus = 500);

    // Streams: answer the next `count` GETs with this status and a short error body.
    void failNextStreams(int count, int status = 500);
    // The next `count` POSTs, or stream GETs, get this answer (count < 0: every one).
    void misbehaveOnPublish(Misbehaviour misbehaviour, int count = 1);
    void misbehaveOnStream(Misbehaviour misbehaviour, int count = 1);
    void setRedirectTarget(const QUrl &url) { redirectTarget_ = url; }
    void setScriptedAnswer(const QByteArray &bytes) { scripted_ = bytes; }
    // Every ordinary answer comes after an interim one with this status (100 or 103; 0: none).
    void setInterimStatus(int status) { interimStatus_ = status; }
    // Message ids are this text followed by a number ("m" unless set).
    void setIdPrefix(const QString &prefix) { idPrefix_ = prefix; }
    // Bytes of requests received (after decryption, over https).
    qint64 receivedBytes() const { return received_; }
    // Bytes of misbehaving answers the system has taken from the relay's sockets so far.
    qint64 floodedBytes() const { return flooded_; }
    // Misbehaving answers still being written.
    int misbehavingAnswers() const;
    // Milliseconds between two bytes of a dripped answer.
    void setDripInterval(int milliseconds) { dripInterval_ = milliseconds; }
    // Bytes a second of each endless answer (0: as fast as the client takes them).
    void setFloodRate(qint64 bytesPerSecond) { floodRate_ = bytesPerSecond; }

    // Streams carry their lines in chunks, as a relay behind a streaming server does.
    void setChunkedStreams(bool chunked) { chunkedStreams_ = chunked; }

    // Closes every open stream, as a relay restart or a lost connection would.
    void dropStreams();
    // Ends every open stream cleanly after what is still queued, as a relay does when it
    // closes a connection.
    void closeStreams();
    // Writes raw bytes (a line feed is not added) to every open stream of the topic.
    void inject(const QString &topic, const QByteArray &bytes);
    void sendKeepalive(const QString &topic);

    // Stores a message as if someone had posted it; returns its id.
    QString publish(const QString &topic, const QString &text);
    // Stores a message without sending it to the open streams; returns its line as a stream
    // carries it (line feed included), for a test to deliver in pieces with inject().
    QByteArray store(const QString &topic, const QString &text);

    QList<Message> messages(const QString &topic) const;
    QList<Request> requests() const { return requests_; }
    QList<Request> requests(const QByteArray &method) const;
    int openStreams(const QString &topic) const;

signals:
    void requestHandled();
    void messageStored(const QString &topic);
    void streamOpened(const QString &topic);

private:
    struct Connection {
        QByteArray buffer;
        QString streamTopic; // empty unless the socket carries a stream
        bool closeAfterAnswer = false;
        bool misbehaving = false;
        QByteArray pumpUnit; // written again and again while the client takes it
    };

    void misbehave(QTcpSocket *socket, Misbehaviour misbehaviour, const Request &request);
    void pump(QTcpSocket *socket);
    void pumpAtRate(QTcpSocket *socket);
    void writeToStream(QTcpSocket *socket, const QByteArray &bytes);
    void drip(QTcpSocket *socket, const QByteArray &head);

    void accept();
    void readFrom(QTcpSocket *socket);
    void handle(QTcpSocket *socket, const Request &request);
    void answer(QTcpSocket *socket, int status, const QByteArray &body);
    void openStream(QTcpSocket *socket, const QString &topic, const QString &since);
    void writeInterim(QTcpSocket *socket);
    void endStreams(bool dropQueued);
    QByteArray eventLine(const Message &m, const char *event) const;
    qint64 now() const;

    QTcpServer *server_;
    QHash<QTcpSocket *, Connection> connections_;
    QList<Message> messages_;
    QList<Request> requests_;
    int publishStatus_ = 200;
    int failPublishes_ = 0;
    int failPublishStatus_ = 500;
    int failStreams_ = 0;
    int failStreamStatus_ = 500;
    Misbehaviour publishMisbehaviour_ = Misbehaviour::redirect;
    int publishMisbehaviours_ = 0;
    Misbehaviour streamMisbehaviour_ = Misbehaviour::redirect;
    int streamMisbehaviours_ = 0;
    QUrl redirectTarget_;
    QByteArray scripted_;
    int interimStatus_ = 0;
    QString idPrefix_ = QStringLiteral("m");
    qint64 received_ = 0;
    bool tls_ = false;
    qint64 flooded_ = 0;
    int dripInterval_ = 200;
    qint64 floodRate_ = 0;
    bool chunkedStreams_ = false;
    int nextId_ = 1;
};
