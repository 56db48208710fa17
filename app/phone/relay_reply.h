#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>

class QTcpSocket;
class QTimer;

// One HTTP/1.1 exchange with the relay, spoken on this thread over a connection of its own
// that is closed when the exchange ends.
//
// The relay is not trusted to answer kindly, so nothing is taken from the connection
// before there is room for it: the answer's header has a size limit and a time limit (from
// the start, connection and encryption included), the body is read only while what waits
// to be read stays within the read buffer's size, and the system's socket buffer is small.
// A relay sending faster than that is held back by the connection itself. An abort or a
// time limit ends the exchange at once.
class RelayReply : public QNetworkReply {
    Q_OBJECT
public:
    struct Limits {
        int headerTimeout = 8'000;                   // from the start to the header's end
        qsizetype maxHeaderBytes = 16 * 1024;        // status line and fields
        qint64 socketBufferBytes = 16 * 1024;        // read from the system ahead of the parser
        qint64 defaultReadBufferBytes = 64 * 1024;   // when the reader sets no read buffer size
    };

    RelayReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, const QByteArray &body,
               const Limits &limits, QObject *parent = nullptr);
    ~RelayReply() override;

    void abort() override;
    qint64 bytesAvailable() const override;
    void setReadBufferSize(qint64 size) override;

    // Header or chunk framing the relay sent broken or too long.
    static constexpr QNetworkReply::NetworkError malformed = QNetworkReply::ProtocolFailure;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    enum class Body { none, length, chunked, untilClose };
    enum class Chunk { size, data, dataEnd, trailer };

    void connectSocket();
    void sendRequest();
    void readSocket();
    void scheduleRead();
    // False when the header is broken; the exchange has then failed.
    bool takeHeader(const QByteArray &header);
    // Takes body bytes off the wire into the read buffer; false when the framing is broken.
    bool takeBody(QByteArrayView bytes);
    // A line of chunk framing, gathered across reads; false when it grows too long.
    bool gatherLine(QByteArrayView &bytes, bool &complete);
    void peerClosed();
    void socketFailed();
    void complete();
    void fail(QNetworkReply::NetworkError code, const QString &reason);
    void endExchange();
    qint64 readLimit() const;

    Limits limits_;
    QByteArray verb_;
    QByteArray body_;
    QTcpSocket *socket_ = nullptr;
    QTimer *headerLimit_;
    QTimer *idleLimit_;
    QByteArray header_;
    QByteArray buffer_;      // body bytes waiting to be read
    QByteArray line_;        // chunk framing gathered so far
    Body bodyKind_ = Body::none;
    Chunk chunk_ = Chunk::size;
    qint64 bodyLeft_ = 0;    // of the length, or of the chunk
    bool headerDone_ = false;
    bool bodyDone_ = false;
    bool peerClosed_ = false;
    bool readScheduled_ = false;
    bool done_ = false;
};
