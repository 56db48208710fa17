#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QSocketNotifier;
class QTimer;
class RelayExchange;
struct RelayCurlCallbacks;
typedef void CURL;
typedef void CURLM;

// What one exchange with the relay asks for.
struct RelayRequest {
    QUrl url;
    bool post = false;
    QByteArray body;                  // sent as text/plain with a POST
    qint64 readBufferBytes = 64 * 1024;
    // Bytes the relay may send after the header, framing and trailers included (-1: no limit).
    qint64 maxAnswerBytes = -1;
    // Milliseconds without a byte of the answer's body before the exchange ends (0: none).
    int idleTimeout = 0;
};

// The network the relay's tasks share: every exchange is one libcurl transfer on a
// connection of its own, driven by libcurl's multi interface from this thread's event loop
// (its sockets watched with socket notifiers, its time-outs on a timer). Nothing but http
// and https is spoken, https always verified against the host name, plain http only to
// this machine; no proxy is used whatever the environment says, and no redirect is followed.
class RelayClient : public QObject {
    Q_OBJECT
public:
    struct Limits {
        int headerTimeout = 8'000;              // from the start to the end of the final header
        qsizetype maxHeaderBytes = 16 * 1024;   // every header line, interim answers' included
    };

    explicit RelayClient(QObject *parent = nullptr);
    ~RelayClient() override;

    using Log = std::function<void(const QString &)>;

    // Where an exchange that fails tells the kind of failure and its reason, never the
    // address or anything sent or received.
    void setLog(Log log) { log_ = std::move(log); }

    void setLimits(const Limits &limits) { limits_ = limits; }
    const Limits &limits() const { return limits_; }

    // Trusts only the certificate authority in this PEM file from now on, for tests that
    // run a relay of their own over https.
    void setTestAuthorityFile(const QString &path) { testAuthority_ = path; }

    // Starts an exchange, a child of this client; its signals come from the event loop,
    // never from inside the call.
    RelayExchange *start(const RelayRequest &request);

private:
    friend class RelayExchange;

    struct Watch {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    friend struct RelayCurlCallbacks;

    void watch(int socket, int what);
    void act(int socket, int flags);
    void takeFinished();
    void scheduleDelivery();
    void deliver();
    void forget(RelayExchange *exchange);

    Limits limits_;
    Log log_;
    QString testAuthority_;
    CURLM *multi_ = nullptr;
    QTimer *timer_;
    QHash<int, Watch> watches_;
    QList<RelayExchange *> exchanges_;
    bool deliveryScheduled_ = false;
};

// One exchange with the relay. The relay is not trusted to answer kindly: its header has a
// size and a time limit, every byte it sends (header, body, chunk framing, trailers)
// counts, the body is taken only while there is room in the read buffer (libcurl stops
// reading the connection meanwhile) and an answer past its byte limit ends the exchange.
class RelayExchange : public QObject {
    Q_OBJECT
public:
    enum class Failure {
        none,
        refused,       // an address this client does not speak to
        connection,    // no connection, or it broke
        tls,           // the relay's certificate or the encryption failed
        headerTooLong, // the header, or the trailer, past the header's size cap, or a line of
                       // either longer than libcurl holds
        headerTimeout,
        idle,          // no body for the idle time-out
        tooMuch,       // past the answer's byte limit
        malformed,     // an answer that is no HTTP, or broken framing
        aborted,
    };

    ~RelayExchange() override;

    // The final answer's status, 0 until its header has arrived.
    int status() const { return status_; }
    // The final answer's length, when it gave one.
    std::optional<qint64> contentLength() const { return contentLength_; }
    bool isFinished() const { return finished_; }
    Failure failure() const { return failure_; }
    QString errorText() const { return errorText_; }

    qint64 bytesAvailable() const { return buffer_.size(); }
    QByteArray read(qint64 maxSize);

    // Every byte the relay has sent so far: header lines, body, framing and trailers.
    qint64 wireBytes() const { return headerBytes_ + answerWire_; }
    // Of those after the header, the ones that are not body: chunk framing and trailers.
    // While the body waits to be read, what is known of them up to the read libcurl holds
    // back part of; the rest is told once that read is handed over whole.
    qint64 framingBytes() const { return paused_ ? settledFraming_ : std::max<qint64>(0, answerWire_ - bodyBytes_); }

    // Ends the exchange at once; no signal follows.
    void abort();

signals:
    void headerArrived();
    void readyRead();
    // More bytes came off the wire, body or not.
    void progressed();
    // Done, whether the answer came whole or not (see failure()).
    void finished();

private:
    friend class RelayClient;

    RelayExchange(RelayClient &client, const RelayRequest &request);
    bool begin();
    void fail(Failure failure, const QString &reason);
    void end(Failure failure, const QString &reason);
    void detach();
    void resume();

    friend struct RelayCurlCallbacks;
    // libcurl's callbacks; none of them runs code of the exchange's users.
    size_t takeHeaderLine(const char *data, size_t size);
    size_t takeBody(const char *data, size_t size);
    void countWire(size_t size);

    RelayClient *client_;
    RelayRequest request_;
    CURL *easy_ = nullptr;
    void *fields_ = nullptr;   // the request's header fields (a curl_slist)
    QTimer *headerLimit_;
    QTimer *idleLimit_;
    QByteArray buffer_;
    int status_ = 0;
    std::optional<qint64> contentLength_;
    qint64 headerBytes_ = 0;
    qint64 trailerBytes_ = 0;
    qint64 answerWire_ = 0;
    qint64 bodyBytes_ = 0;
    qint64 settledFraming_ = 0; // the framing of the reads before the latest one
    qint64 wireSeen_ = 0;      // what `progressed` last told
    bool headerDone_ = false;
    bool lineTooLong_ = false; // libcurl said a line did not fit
    bool paused_ = false;
    bool news_ = false;
    bool headerNews_ = false;
    bool finished_ = false;
    bool finishNews_ = false;
    Failure failure_ = Failure::none;
    QString errorText_;
};
