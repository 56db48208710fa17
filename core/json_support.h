#pragma once

// Strict readers for the data files' JSON forms. Each reader returns false when the key
// is missing, null or of the wrong JSON type; the optional readers accept missing and null.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace json {

bool readString(const QJsonObject &o, QLatin1StringView key, QString &out);
bool readBool(const QJsonObject &o, QLatin1StringView key, bool &out);
bool readDouble(const QJsonObject &o, QLatin1StringView key, double &out);
// A JSON number without fraction that fits a signed 64-bit integer.
bool readInt64(const QJsonObject &o, QLatin1StringView key, qint64 &out);
bool readUuid(const QJsonObject &o, QLatin1StringView key, QUuid &out);
bool readStringList(const QJsonObject &o, QLatin1StringView key, QStringList &out);

bool readOptionalDouble(const QJsonObject &o, QLatin1StringView key, std::optional<double> &out);
bool readOptionalInt64(const QJsonObject &o, QLatin1StringView key, std::optional<qint64> &out);
bool readOptionalString(const QJsonObject &o, QLatin1StringView key, std::optional<QString> &out);

bool toInt64(const QJsonValue &v, qint64 &out);
bool toUuid(const QJsonValue &v, QUuid &out);

// Upper-case hyphenated UUID text, 36 characters.
QString uuidText(const QUuid &id);
// Only the 36-character hyphenated form, hexadecimal digits in either case.
std::optional<QUuid> parseUuid(const QString &text);

QJsonArray stringArray(const QStringList &list);

// True when the value holds no number that JSON cannot express (NaN, infinities).
bool isExpressible(const QJsonValue &v);

// Reads an array whose every element the element reader accepts; nothing changes on failure.
template <class T, class Reader>
bool readArrayValue(const QJsonValue &v, QList<T> &out, Reader read)
{
    if (!v.isArray())
        return false;
    QList<T> result;
    const QJsonArray a = v.toArray();
    result.reserve(a.size());
    for (const QJsonValue &e : a) {
        T item;
        if (!read(e, item))
            return false;
        result.append(std::move(item));
    }
    out = std::move(result);
    return true;
}

template <class T, class Reader>
bool readArray(const QJsonObject &o, QLatin1StringView key, QList<T> &out, Reader read)
{
    return readArrayValue(o.value(key), out, read);
}

} // namespace json
