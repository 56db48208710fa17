#pragma once

#include "app/phone/relay_client.h"
#include "app/phone/relay_exchange.h"

#include <QByteArrayView>
#include <QTimer>
#include <algorithm>
#include <curl/curl.h>

// The C callbacks libcurl calls, handed on to the objects they belong to.
struct RelayCurlCallbacks {
    static int socket(CURL *, curl_socket_t socket, int what, void *client, void *)
    {
        static_cast<RelayClient *>(client)->watch(socket, what);
        return 0;
    }

    static int timer(CURLM *, long milliseconds, void *client)
    {
        QTimer *timer = static_cast<RelayClient *>(client)->timer_;
        if (milliseconds < 0)
            timer->stop();
        else
            timer->start(int(std::min<long>(milliseconds, 24L * 3600 * 1000)));
        return 0;
    }

    static size_t header(char *data, size_t size, size_t count, void *exchange)
    {
        return static_cast<RelayExchange *>(exchange)->takeHeaderLine(data, size * count);
    }

    static size_t body(char *data, size_t size, size_t count, void *exchange)
    {
        return static_cast<RelayExchange *>(exchange)->takeBody(data, size * count);
    }

    static int debug(CURL *, curl_infotype type, char *data, size_t size, void *exchange)
    {
        // What came off the connection after the header, before libcurl takes the chunk
        // framing and trailers out of it.
        if (type == CURLINFO_DATA_IN)
            static_cast<RelayExchange *>(exchange)->countWire(size);
        // A trailer line longer than libcurl holds ends the transfer as a failed read,
        // told here alone.
        if (type == CURLINFO_TEXT && QByteArrayView(data, qsizetype(size)).startsWith("Out of memory"))
            static_cast<RelayExchange *>(exchange)->lineTooLong_ = true;
        return 0;
    }

    static int progress(void *exchange, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        // Non-zero ends the transfer: a limit was passed where libcurl could not be told.
        return static_cast<RelayExchange *>(exchange)->failure_ != RelayExchange::Failure::none;
    }
};
