#pragma once

#include "app/phone/relay_request.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

class QTimer;
class RelayClient;
struct RelayCurlCallbacks;
typedef void CURL;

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
        idle,      // no body for the idle time-out
        tooMuch,   // past the answer's byte limit
        malformed, // an answer that is no HTTP, or broken framing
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
    void *fields_ = nullptr; // the request's header fields (a curl_slist)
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
    qint64 wireSeen_ = 0;       // what `progressed` last told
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
