#pragma once

// A small streaming JSON reader and writer for the data files that grow large (the
// session history). They follow the same rules as the QJsonValue forms: strict types,
// unknown keys skipped, compact output, numbers that JSON cannot express refused.
//
// One leniency on purpose: bytes inside a string that are not valid UTF-8 become U+FFFD
// instead of failing the whole file (the other readers refuse them). A history is years of
// work; one damaged byte in a goal should cost that one character, not every record.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUuid>
#include <algorithm>
#include <concepts>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

class JsonReader {
public:
    explicit JsonReader(QByteArrayView bytes);

    bool ok() const { return ok_; }
    // True when only white space is left.
    bool atEnd();

    enum class Kind { none, null, boolean, number, string, array, object };
    Kind peek();

    bool beginArray();
    // Before each element: true when another element follows, false at the closing bracket.
    bool nextElement();
    bool beginObject();
    // Before each member: reads its key; false at the closing brace. The key is valid
    // until the next call.
    bool nextKey(std::string_view &key);

    bool readNull();
    bool readBool(bool &out);
    bool readDouble(double &out);
    // A number without fraction that fits a signed 64-bit integer (5.0 counts as 5).
    bool readInt64(qint64 &out);
    bool readString(QString &out);
    // A string as UTF-8 without making a QString: a view into the input, or into a
    // per-thread buffer when the string held escapes. Valid until the next call.
    bool readUtf8(std::string_view &out);
    // The 36-character hyphenated form, hexadecimal digits in either case.
    bool readUuid(QUuid &out);
    bool skipValue();

    // Deepest nesting accepted, as the platform's own JSON parser does.
    static constexpr size_t kMaxDepth = 1024;

    // Marks the input as unusable; every later call fails.
    bool fail()
    {
        ok_ = false;
        return false;
    }

    // A place in the input to come back to, with the containers open there.
    struct Mark {
        const char *at;
        size_t depth;
    };
    Mark mark() const { return {p_, first_.size()}; }
    // Back to `m`, usable again whatever failed since.
    void rewind(const Mark &m)
    {
        p_ = m.at;
        first_.resize(m.depth);
        ok_ = true;
    }
    // Past a damaged item of the array open at `array`: to the first comma after `from`
    // that a '{' follows, so that reading goes on with the next object. False when there
    // is none.
    bool resumeAfter(const Mark &array, const char *from);

private:
    void skipSpace();
    bool open(char c);
    // Before a container's next item: false at its closing character.
    bool nextIn(char close);
    bool consume(char c);
    bool scanNumber(std::string_view &token);
    bool scanString(std::string_view &raw, bool &escaped);
    bool unescape(std::string_view raw, QString &out);
    bool viewOf(std::string_view raw, bool escaped, std::string_view &out);

    const char *p_;
    const char *end_;
    bool ok_ = true;
    // One flag per open container: whether its first element is still to come.
    std::vector<bool> first_;
};

class JsonWriter {
public:
    // What was written; the writer is done with it then.
    QByteArray &bytes()
    {
        out_.resize(size_);
        return out_;
    }
    // False once a number that JSON cannot express was written.
    bool ok() const { return ok_; }

    void beginArray()
    {
        separate();
        put('[');
        first_ = true;
    }
    void endArray()
    {
        put(']');
        first_ = false;
    }
    void beginObject()
    {
        separate();
        put('{');
        first_ = true;
    }
    void endObject()
    {
        put('}');
        first_ = false;
    }
    void key(std::string_view name);
    void string(const QString &value);
    // The 36-character hyphenated form in capitals, as the data files keep ids.
    void uuid(const QUuid &value);
    void number(double value);
    void integer(qint64 value);
    void boolean(bool value);

private:
    void separate();
    void quoted(std::string_view utf8);
    // Room for `n` more bytes, doubling the buffer: appending alone lets it grow by little
    // steps, and each step copies the whole file written so far. The buffer is written
    // through directly; its size is the room, what was written ends at `size_`.
    void ensureRoom(qsizetype n)
    {
        if (out_.size() - size_ < n) {
            const qsizetype room = std::max(size_ + n, std::max<qsizetype>(4096, 2 * out_.size()));
            out_.reserve(room);
            out_.resize(room);
            data_ = out_.data();
        }
    }
    void put(char c)
    {
        ensureRoom(1);
        data_[size_++] = c;
    }
    void put(const char *bytes, qsizetype n)
    {
        ensureRoom(n);
        std::memcpy(data_ + size_, bytes, size_t(n));
        size_ += n;
    }

    QByteArray out_;
    char *data_ = nullptr;
    qsizetype size_ = 0;
    bool first_ = true;
    bool afterKey_ = false;
    bool ok_ = true;
};

// Types with a streaming form provide `bool readJson(JsonReader&, T&)` and
// `void writeJson(JsonWriter&, const T&)`; lists of them get one here.
template <class T>
concept StreamJson = requires(JsonReader &r, JsonWriter &w, T &v, const T &cv)
{
    {
        readJson(r, v)
        } -> std::same_as<bool>;
    writeJson(w, cv);
};

template <StreamJson T>
bool readJson(JsonReader &r, QList<T> &out)
{
    if (!r.beginArray())
        return false;
    QList<T> result;
    while (r.nextElement()) {
        T item;
        if (!readJson(r, item))
            return false;
        result.append(std::move(item));
    }
    if (!r.ok())
        return false;
    out = std::move(result);
    return true;
}

template <StreamJson T>
void writeJson(JsonWriter &w, const QList<T> &list)
{
    w.beginArray();
    for (const T &item : list)
        writeJson(w, item);
    w.endArray();
}

// A top-level array read item by item with `readItem(reader)`, which reads exactly one item
// or fails. Strict: the first item that cannot be read fails the whole array. Otherwise an
// item that cannot be read is skipped (also one cut in half: reading goes on at the next
// object) and counted, so one damaged record costs only itself.
struct ItemsRead {
    bool isArray = false;
    qsizetype skipped = 0;
    // Something after the closing bracket, or no closing bracket at all.
    bool damagedEnd = false;
    bool complete() const { return isArray && skipped == 0 && !damagedEnd; }
};

template <class ReadItem>
ItemsRead readItems(QByteArrayView bytes, bool strict, ReadItem readItem)
{
    ItemsRead result;
    JsonReader r(bytes);
    if (!r.beginArray())
        return result;
    result.isArray = true;
    const JsonReader::Mark inArray = r.mark();
    for (;;) {
        const JsonReader::Mark before = r.mark();
        const char *damageFrom = before.at;
        bool read = false;
        if (r.nextElement()) {
            const JsonReader::Mark item = r.mark();
            damageFrom = item.at;
            read = readItem(r);
            if (!read && !strict) {
                // A well-formed item of the wrong shape is stepped over as a whole.
                r.rewind(item);
                if (r.skipValue()) {
                    ++result.skipped;
                    continue;
                }
            }
        } else if (r.ok()) {
            result.damagedEnd = !r.atEnd();
            return result;
        }
        if (read)
            continue;
        if (strict) {
            ++result.skipped;
            return result;
        }
        ++result.skipped;
        if (!r.resumeAfter(inArray, damageFrom)) {
            result.damagedEnd = true;
            return result;
        }
    }
}

// A whole document: exactly one value and nothing after it.
template <StreamJson T>
bool decodeJson(QByteArrayView bytes, T &out)
{
    JsonReader r(bytes);
    T value;
    if (!readJson(r, value) || !r.atEnd())
        return false;
    out = std::move(value);
    return true;
}

// Nothing when a number cannot be expressed in JSON.
template <StreamJson T>
std::optional<QByteArray> encodeJson(const T &value)
{
    JsonWriter w;
    writeJson(w, value);
    if (!w.ok())
        return std::nullopt;
    return std::move(w.bytes());
}
