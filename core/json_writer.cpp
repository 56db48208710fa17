/*
 * Appends compact JSON text to one growing buffer. Each key or value first goes through
 * separate(), which decides from two flags whether a comma is due, and then lands at size_. The
 * caller keeps the nesting right: begin and end calls paired, and a key before each value in an
 * object. A non-finite number clears ok_ for good, so ok() has to be asked before the bytes are
 * used.
 */
#include "core/json_writer.h"

#include <QStringEncoder>
#include <charconv>
#include <cmath>

void JsonWriter::separate()
{
    // For {"a":1,"b":2}, key a finds first_ set, the values find afterKey_ set, and only key b
    // writes a comma. One pair of flags serves any depth, because closing a container clears
    // first_: its parent then holds at least one item.
    if (afterKey_)
        afterKey_ = false;
    else if (!first_)
        put(',');
    first_ = false;
}

// A byte that a JSON string cannot hold as it is.
static bool needsEscape(unsigned char u)
{
    // Bytes from 0x80 up pass, so multi-byte UTF-8 is written as it is. The byte must be unsigned,
    // or those would compare as negative and be escaped.
    return u < 0x20 || u == '"' || u == '\\';
}

void JsonWriter::quoted(std::string_view utf8)
{
    static const char hex[] = "0123456789abcdef";
    // The usual text needs no escapes: room for it, its quotes and a few escapes at once.
    ensureRoom(qsizetype(utf8.size()) + 8);
    put('"');
    // run marks the first byte not yet written, so stretches without escapes are copied in one
    // piece.
    const char *run = utf8.data();
    const char *end = utf8.data() + utf8.size();
    for (const char *c = run; c < end; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        if (!needsEscape(u))
            continue;
        put(run, c - run);
        run = c + 1;
        switch (u) {
        case '"': put("\\\"", 2); break;
        case '\\': put("\\\\", 2); break;
        case '\n': put("\\n", 2); break;
        case '\r': put("\\r", 2); break;
        case '\t': put("\\t", 2); break;
        case '\b': put("\\b", 2); break;
        case '\f': put("\\f", 2); break;
        default: {
            const char escape[] = {'\\', 'u', '0', '0', hex[u >> 4], hex[u & 15]};
            put(escape, 6);
        }
        }
    }
    put(run, end - run);
    put('"');
}

void JsonWriter::key(std::string_view name)
{
    separate();
    quoted(name);
    put(':');
    afterKey_ = true;
}

void JsonWriter::string(const QString &value)
{
    separate();
    // Encoded straight into the buffer after the opening quote; only text that needs
    // escapes takes the longer way through a copy.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    // Room is made before begin is taken, since growing may move the buffer. The two extra bytes
    // are for the quotes.
    ensureRoom(encoder.requiredSpace(value.size()) + 2);
    char *const begin = data_ + size_ + 1;
    char *const end = encoder.appendToBuffer(begin, value);
    // size_ has not moved yet, so the encoded bytes do not count as written until the quotes are
    // in place.
    if (std::none_of(begin, end, [](char c) { return needsEscape(static_cast<unsigned char>(c)); })) {
        data_[size_] = '"';
        *end = '"';
        size_ = (end - data_) + 1;
        return;
    }
    // The copy is needed because quoted() writes from size_ on, over the very bytes it would be
    // reading.
    const QByteArray utf8(begin, end - begin);
    quoted(std::string_view(utf8.constData(), size_t(utf8.size())));
}

void JsonWriter::uuid(const QUuid &value)
{
    separate();
    static const char hex[] = "0123456789ABCDEF";
    char text[38];
    char *at = text;
    *at++ = '"';
    // Highest digit first with leading zeros kept: a count of 4 starts at shift 12, so 0x2A gives
    // 002A.
    const auto digits = [&at](quint64 v, int count) {
        for (int shift = 4 * (count - 1); shift >= 0; shift -= 4)
            *at++ = hex[(v >> shift) & 15];
    };
    digits(value.data1, 8);
    *at++ = '-';
    digits(value.data2, 4);
    *at++ = '-';
    digits(value.data3, 4);
    *at++ = '-';
    digits(quint64(value.data4[0]) << 8 | value.data4[1], 4);
    *at++ = '-';
    for (int i = 2; i < 8; ++i)
        digits(value.data4[i], 2);
    *at++ = '"';
    put(text, at - text);
}

void JsonWriter::number(double value)
{
    separate();
    // to_chars would write inf or nan here; null keeps the text well formed while ok_ records the
    // loss.
    if (!std::isfinite(value)) {
        ok_ = false;
        put("null", 4);
        return;
    }
    // The shortest form of a double takes at most 24 characters, so to_chars cannot run out of
    // room and its error code is not needed.
    ensureRoom(32);
    const auto r = std::to_chars(data_ + size_, data_ + size_ + 32, value);
    size_ = r.ptr - data_;
}

void JsonWriter::integer(qint64 value)
{
    separate();
    // The longest 64-bit integer has 20 characters with its sign.
    ensureRoom(24);
    const auto r = std::to_chars(data_ + size_, data_ + size_ + 24, value);
    size_ = r.ptr - data_;
}

void JsonWriter::boolean(bool value)
{
    separate();
    if (value)
        put("true", 4);
    else
        put("false", 5);
}
