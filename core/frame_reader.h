#pragma once

#include "core/browser_link.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace browserLink {

// Cuts a byte stream into frame payloads. A frame that announces more than the limit makes
// the stream unreadable from there on: `failed()` holds and nothing more comes out.
class FrameReader {
public:
    explicit FrameReader(qsizetype limit = maxMessageBytes) : limit_(limit) {}
    void append(QByteArrayView bytes);
    // The next whole payload, if one has arrived.
    std::optional<QByteArray> next();
    bool failed() const { return failed_; }
    // Bytes held waiting for the rest of a frame.
    qsizetype pending() const { return buffer_.size(); }

private:
    qsizetype limit_;
    QByteArray buffer_;
    bool failed_ = false;
};

} // namespace browserLink
