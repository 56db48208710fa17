#pragma once

// A small streaming JSON reader and writer for the data files that grow large (the
// session history). They follow the same rules as the QJsonValue forms: strict types,
// unknown keys skipped, compact output, numbers that JSON cannot express refused.

#include "core/json_reader.h"
#include "core/json_writer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <concepts>
#include <optional>
#include <utility>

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
