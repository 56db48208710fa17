/*
 * Reads JSON from a byte range on demand, without building a tree. The caller asks for values in
 * document order: a begin call opens a container, nextElement or nextKey moves to each item, and a
 * read or skip call must take the value before the next move. Those two return false both at the
 * closing bracket and on an error, and ok_ tells which it was. All methods share the cursor p_ and
 * the stack first_, which holds one flag per open container.
 */
#include "core/json_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

// Gives -1 for anything but a hex digit; callers test for a negative result.
static int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Text exactly as stored. The platform's UTF-8 decoder drops a byte order mark at the
// start of what it decodes; inside a string that mark is part of the user's text.
static QString storedText(const char *utf8, qsizetype size)
{
    static constexpr char kMark[] = "\xEF\xBB\xBF";
    qsizetype marks = 0;
    // Counts every leading mark, because the decoder would drop the next one once the first was
    // cut off. They are put back below as U+FEFF characters.
    while (size - 3 * marks >= 3 && std::memcmp(utf8 + 3 * marks, kMark, 3) == 0)
        ++marks;
    QString text = marks == 0 ? QString::fromUtf8(utf8, size)
                              : QString(marks, QChar(0xFEFF)) + QString::fromUtf8(utf8 + 3 * marks, size - 3 * marks);
    // The conversion makes room for one character per byte; text outside ASCII (Persian
    // takes two bytes a letter) would keep up to half of it unused for as long as it lives.
    if (text.capacity() - text.size() > 8)
        text.squeeze();
    return text;
}

// Keeps pointers into the caller's bytes and no copy, so the bytes must outlive the reader and any
// unescaped view it hands out.
JsonReader::JsonReader(QByteArrayView bytes) : p_(bytes.constData()), end_(bytes.constData() + bytes.size())
{
    // A byte order mark, as some editors write one, is not part of the document.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        p_ += 3;
}

void JsonReader::skipSpace()
{
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
        ++p_;
}

// Meant for after the outermost value: text left over gives false here but does not mark the
// reader as failed.
bool JsonReader::atEnd()
{
    skipSpace();
    return ok_ && p_ == end_;
}

bool JsonReader::consume(char c)
{
    skipSpace();
    if (!ok_ || p_ == end_ || *p_ != c)
        return fail();
    ++p_;
    return true;
}

// Judges by the first byte alone and does not fail: "nul" is announced as null, and readNull then
// refuses it.
JsonReader::Kind JsonReader::peek()
{
    skipSpace();
    if (!ok_ || p_ == end_)
        return Kind::none;
    switch (*p_) {
    case 'n': return Kind::null;
    case 't':
    case 'f': return Kind::boolean;
    case '"': return Kind::string;
    case '[': return Kind::array;
    case '{': return Kind::object;
    default: return (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) ? Kind::number : Kind::none;
    }
}

bool JsonReader::open(char c)
{
    if (!consume(c))
        return false;
    // True means that no item has been read yet, so no comma is due.
    first_.push_back(true);
    return true;
}

bool JsonReader::beginArray()
{
    return open('[');
}

// For "[1,2]" the first call finds the flag true and expects no comma, the second consumes the
// comma, and the third meets the bracket, pops the flag and returns false.
bool JsonReader::nextIn(char close)
{
    skipSpace();
    if (!ok_ || p_ == end_ || first_.empty())
        return fail();
    if (*p_ == close) {
        ++p_;
        first_.pop_back();
        return false;
    }
    // The closing bracket is not looked for again after a comma, so in "[1,]" this returns true
    // and reading the value then fails on the bracket.
    if (!first_.back() && !consume(','))
        return false;
    first_.back() = false;
    return true;
}

bool JsonReader::nextElement()
{
    return nextIn(']');
}

bool JsonReader::beginObject()
{
    return open('{');
}

// The key is a view. One with escapes lies in a buffer that the next escaped string overwrites, so
// compare or copy it before reading on.
bool JsonReader::nextKey(std::string_view &key)
{
    if (!nextIn('}'))
        return false;
    skipSpace();
    std::string_view raw;
    bool escaped = false;
    return scanString(raw, escaped) && viewOf(raw, escaped, key) && consume(':');
}

bool JsonReader::readNull()
{
    skipSpace();
    // What follows the word is not checked here; in "nullx" the "x" is left for the next step to
    // refuse.
    if (end_ - p_ >= 4 && std::string_view(p_, 4) == "null") {
        p_ += 4;
        return true;
    }
    return fail();
}

bool JsonReader::readBool(bool &out)
{
    skipSpace();
    if (end_ - p_ >= 4 && std::string_view(p_, 4) == "true") {
        p_ += 4;
        out = true;
        return true;
    }
    if (end_ - p_ >= 5 && std::string_view(p_, 5) == "false") {
        p_ += 5;
        out = false;
        return true;
    }
    return fail();
}

// Checks the JSON number grammar before any conversion, which keeps out forms such as "inf" and
// "nan" that from_chars would take. The cursor moves only once the whole token has matched.
bool JsonReader::scanNumber(std::string_view &token)
{
    skipSpace();
    const char *start = p_;
    const char *q = p_;
    if (q < end_ && *q == '-')
        ++q;
    if (q == end_ || !(*q >= '0' && *q <= '9'))
        return fail();
    // A leading zero stands alone: "012" yields the token "0", and the "12" left behind fails at
    // the next step.
    if (*q == '0')
        ++q;
    else
        while (q < end_ && *q >= '0' && *q <= '9')
            ++q;
    if (q < end_ && *q == '.') {
        ++q;
        if (q == end_ || !(*q >= '0' && *q <= '9'))
            return fail();
        while (q < end_ && *q >= '0' && *q <= '9')
            ++q;
    }
    if (q < end_ && (*q == 'e' || *q == 'E')) {
        ++q;
        if (q < end_ && (*q == '+' || *q == '-'))
            ++q;
        if (q == end_ || !(*q >= '0' && *q <= '9'))
            return fail();
        while (q < end_ && *q >= '0' && *q <= '9')
            ++q;
    }
    token = std::string_view(start, size_t(q - start));
    p_ = q;
    return true;
}

bool JsonReader::readDouble(double &out)
{
    std::string_view token;
    if (!scanNumber(token))
        return false;
    const auto r = std::from_chars(token.data(), token.data() + token.size(), out);
    // A number too large for a double, such as 1e999, is refused and not turned into infinity.
    if (r.ec != std::errc() || !std::isfinite(out))
        return fail();
    return true;
}

bool JsonReader::readInt64(qint64 &out)
{
    std::string_view token;
    if (!scanNumber(token))
        return false;
    const bool plain = token.find_first_of(".eE") == std::string_view::npos;
    if (plain) {
        // Digits alone are exact: beyond 64 bits they are refused, never rounded to a bound.
        const auto r = std::from_chars(token.data(), token.data() + token.size(), out);
        return r.ec == std::errc() ? true : fail();
    }
    double d = 0;
    const auto r = std::from_chars(token.data(), token.data() + token.size(), d);
    // Whole values written with a fraction or exponent are accepted: "1e3" gives 1000 and "5.0"
    // gives 5, while "1.5" is refused. The upper bound is exclusive because 2^63 is one more than
    // the largest qint64; -2^63 still fits.
    if (r.ec != std::errc() || d != std::floor(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return fail();
    out = qint64(d);
    return true;
}

// Gives the bytes between the quotes with their escapes still in place. It skips no white space,
// so the cursor must already be on the opening quote.
bool JsonReader::scanString(std::string_view &raw, bool &escaped)
{
    if (!ok_ || p_ == end_ || *p_ != '"')
        return fail();
    const char *start = ++p_;
    escaped = false;
    while (p_ < end_) {
        const unsigned char c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            raw = std::string_view(start, size_t(p_ - start));
            ++p_;
            return true;
        }
        if (c < 0x20)
            return fail();
        if (c == '\\') {
            // Escapes are checked here too, so that a skipped value is judged as a read one.
            escaped = true;
            // strchr also finds the terminating NUL of its list, so a NUL byte after the backslash
            // has to be ruled out first.
            if (++p_ == end_ || *p_ == '\0' || !std::strchr("\"\\/bfnrtu", *p_))
                return fail();
            if (*p_ == 'u') {
                // The cursor is on the "u", so it and its four digits need five bytes.
                if (end_ - p_ < 5)
                    return fail();
                for (int k = 1; k <= 4; ++k)
                    if (hexValue(p_[k]) < 0)
                        return fail();
                p_ += 4;
            }
        }
        ++p_;
    }
    return fail();
}

// Expects text that scanString has accepted: a backslash is then never the last byte, and reading
// the one after it stays in range. The result is gathered as UTF-8 and decoded once at the end, so
// `out` is untouched on failure.
bool JsonReader::unescape(std::string_view raw, QString &out)
{
    QByteArray plain;
    plain.reserve(qsizetype(raw.size()));
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '\\') {
            plain += c;
            continue;
        }
        const char e = raw[++i];
        switch (e) {
        case '"': plain += '"'; break;
        case '\\': plain += '\\'; break;
        case '/': plain += '/'; break;
        case 'b': plain += '\b'; break;
        case 'f': plain += '\f'; break;
        case 'n': plain += '\n'; break;
        case 'r': plain += '\r'; break;
        case 't': plain += '\t'; break;
        case 'u': {
            auto unit = [&](size_t at, char32_t &value) {
                if (at + 4 > raw.size())
                    return false;
                value = 0;
                for (size_t k = 0; k < 4; ++k) {
                    const int h = hexValue(raw[at + k]);
                    if (h < 0)
                        return false;
                    value = value * 16 + char32_t(h);
                }
                return true;
            };
            char32_t cp = 0;
            if (!unit(i + 1, cp))
                return fail();
            i += 4;
            // After the step above, i is on the last hex digit of the first unit; a second escape
            // would have its backslash at i + 1 and its digits from i + 3.
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 6 < raw.size() + 1 && raw.substr(i + 1, 2) == "\\u") {
                char32_t low = 0;
                if (unit(i + 3, low) && low >= 0xDC00 && low <= 0xDFFF) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    // Skipped only when the two form a pair; otherwise the second escape is
                    // decoded by itself on the next turn.
                    i += 6;
                }
            }
            if (cp >= 0xD800 && cp <= 0xDFFF)
                cp = 0xFFFD; // a lone surrogate cannot be stored as text
            // Encoded here: the platform's converters take a lone U+FEFF for a byte order
            // mark and drop it.
            if (cp < 0x80) {
                plain += char(cp);
            } else if (cp < 0x800) {
                // U+00E9 becomes the two bytes C3 A9: 0xC0 | 3 and 0x80 | 0x29.
                plain += char(0xC0 | (cp >> 6));
                plain += char(0x80 | (cp & 0x3F));
            } else if (cp < 0x10000) {
                plain += char(0xE0 | (cp >> 12));
                plain += char(0x80 | ((cp >> 6) & 0x3F));
                plain += char(0x80 | (cp & 0x3F));
            } else {
                plain += char(0xF0 | (cp >> 18));
                plain += char(0x80 | ((cp >> 12) & 0x3F));
                plain += char(0x80 | ((cp >> 6) & 0x3F));
                plain += char(0x80 | (cp & 0x3F));
            }
            break;
        }
        default: return fail();
        }
    }
    out = storedText(plain.constData(), plain.size());
    return true;
}

bool JsonReader::readString(QString &out)
{
    skipSpace();
    std::string_view raw;
    bool escaped = false;
    if (!scanString(raw, escaped))
        return false;
    if (escaped)
        return unescape(raw, out);
    out = storedText(raw.data(), qsizetype(raw.size()));
    return true;
}

// Without escapes the view points straight into the document. With them it points into one buffer
// per thread, shared by all readers there, and holds only until the next escaped string is viewed.
bool JsonReader::viewOf(std::string_view raw, bool escaped, std::string_view &out)
{
    if (!escaped) {
        out = raw;
        return true;
    }
    // Escaped strings are rare in these files; they take the slow road.
    static thread_local QByteArray buffer;
    QString text;
    if (!unescape(raw, text))
        return false;
    buffer = text.toUtf8();
    out = std::string_view(buffer.constData(), size_t(buffer.size()));
    return true;
}

bool JsonReader::readUtf8(std::string_view &out)
{
    skipSpace();
    std::string_view raw;
    bool escaped = false;
    return scanString(raw, escaped) && viewOf(raw, escaped, out);
}

bool JsonReader::readUuid(QUuid &out)
{
    std::string_view text;
    if (!readUtf8(text))
        return false;
    // The fixed length also keeps the pair reads below in range: between the four dashes the
    // digits always come in whole pairs, 16 in all.
    if (text.size() != 36)
        return fail();
    QByteArray bytes(16, Qt::Uninitialized);
    int n = 0;
    for (size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-')
                return fail();
            ++i;
            continue;
        }
        const int hi = hexValue(text[i]);
        const int lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return fail();
        bytes[n++] = char(hi * 16 + lo);
        i += 2;
    }
    // The bytes were gathered in the order they are written, which is the big-endian order
    // fromRfc4122 expects.
    out = QUuid::fromRfc4122(bytes);
    return true;
}

// Lets a caller go on with an array after an element that could not be read: it looks from `from`
// on for a comma followed by an object. rewind goes first, because the flag changed below must be
// the array's own. False means that no such place was found.
bool JsonReader::resumeAfter(const Mark &array, const char *from)
{
    rewind(array);
    for (const char *q = from; q < end_; ++q) {
        if (*q != ',')
            continue;
        const char *next = q + 1;
        while (next < end_ && (*next == ' ' || *next == '\n' || *next == '\r' || *next == '\t'))
            ++next;
        if (next < end_ && *next == '{') {
            // The cursor stays on the comma and the flag says an item came before, so the
            // following nextElement consumes the comma and stops at the object.
            p_ = q;
            first_.back() = false;
            return true;
        }
    }
    return false;
}

// Runs a value through the same checks as a real read and drops the result, so malformed content
// is refused even where nobody wants it. Containers the caller has already opened count towards
// the depth limit too.
bool JsonReader::skipValue()
{
    // Unknown values are skipped recursively; a file nested deeper than any real one
    // is refused before it can exhaust the stack.
    if (first_.size() >= kMaxDepth)
        return fail();
    switch (peek()) {
    case Kind::null: return readNull();
    case Kind::boolean: {
        bool b;
        return readBool(b);
    }
    case Kind::number: {
        // Converted, so that a number no double can hold is refused here as well.
        double d = 0;
        return readDouble(d);
    }
    case Kind::string: {
        std::string_view raw;
        bool escaped;
        return scanString(raw, escaped);
    }
    case Kind::array:
        if (!beginArray())
            return false;
        while (nextElement())
            if (!skipValue())
                return false;
        // The loop ends at the closing bracket and on a failure alike; ok_ separates the two.
        return ok_;
    case Kind::object: {
        if (!beginObject())
            return false;
        std::string_view key;
        while (nextKey(key))
            if (!skipValue())
                return false;
        return ok_;
    }
    case Kind::none: return fail();
    }
    return fail();
}
