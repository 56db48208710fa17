#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <algorithm>
#include <cstring>
#include <string_view>

// Writes the data files that grow large, by the rules core/json_stream.h gives.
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
