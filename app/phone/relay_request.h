#pragma once

#include <QByteArray>
#include <QUrl>

// What one exchange with the relay asks for.
struct RelayRequest {
    QUrl url;
    bool post = false;
    QByteArray body; // sent as text/plain with a POST
    qint64 readBufferBytes = 64 * 1024;
    // Bytes the relay may send after the header, framing and trailers included (-1: no limit).
    qint64 maxAnswerBytes = -1;
    // Milliseconds without a byte of the answer's body before the exchange ends (0: none).
    int idleTimeout = 0;
};
