/*
 * Gathers arriving bytes in one buffer and cuts length-prefixed frames off its front; after each
 * append, call next until it gives nothing.
 */
#include "core/frame_reader.h"

#include <cstring>

namespace browserLink {

void FrameReader::append(QByteArrayView bytes)
{
    if (failed_)
        return;
    buffer_.append(bytes.data(), bytes.size());
}

std::optional<QByteArray> FrameReader::next()
{
    quint32 length = 0;
    if (failed_ || buffer_.size() < qsizetype(sizeof length))
        return std::nullopt;
    // The length is in the machine's own byte order.
    std::memcpy(&length, buffer_.constData(), sizeof length);
    if (qsizetype(length) > limit_) {
        // Nothing after an oversized length can be trusted to start a frame.
        failed_ = true;
        buffer_.clear();
        return std::nullopt;
    }
    if (buffer_.size() < qsizetype(sizeof length + length))
        return std::nullopt;
    // A length of 0 gives an empty payload, which is still a value.
    QByteArray payload = buffer_.mid(sizeof length, length);
    buffer_.remove(0, sizeof length + length);
    return payload;
}

} // namespace browserLink
