/*
 * Reads typed values out of a QJsonObject and refuses a value of the wrong JSON type instead of
 * converting it. Each reader fetches the value, tests its type and assigns the output last, so a
 * false return leaves the caller's variable as it was. The integer and id readers hand over to
 * toInt64 and toUuid, which also take bare values such as array elements. The remaining functions
 * serve the writing side: they build the stored forms and check values before they are written.
 */
#include "core/json_support.h"

#include <cmath>

namespace json {

bool readString(const QJsonObject &o, QLatin1StringView key, QString &out)
{
    // A missing key yields an undefined value, which fails the type test just as a value of
    // another type does.
    const QJsonValue v = o.value(key);
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

bool readBool(const QJsonObject &o, QLatin1StringView key, bool &out)
{
    const QJsonValue v = o.value(key);
    if (!v.isBool())
        return false;
    out = v.toBool();
    return true;
}

bool readDouble(const QJsonObject &o, QLatin1StringView key, double &out)
{
    const QJsonValue v = o.value(key);
    if (!v.isDouble())
        return false;
    out = v.toDouble();
    return true;
}

bool toInt64(const QJsonValue &v, qint64 &out)
{
    if (!v.isDouble())
        return false;
    // Integers parsed from the file keep their exact 64-bit value; a number with a
    // fraction, or one outside the range, is not an integer.
    constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
    // toInteger returns its argument when the number has no exact 64-bit integer form, so 1.5
    // comes back as the sentinel.
    const qint64 i = v.toInteger(sentinel);
    if (i != sentinel) {
        out = i;
        return true;
    }
    // The sentinel is itself a legal integer, -2^63, so getting it back is ambiguous. That value
    // is exact as a double, and comparing tells it apart from a refused number such as 1.5.
    const double d = v.toDouble();
    if (d == -9223372036854775808.0) {
        out = sentinel;
        return true;
    }
    return false;
}

bool readInt64(const QJsonObject &o, QLatin1StringView key, qint64 &out)
{
    return toInt64(o.value(key), out);
}

std::optional<QUuid> parseUuid(const QString &text)
{
    // QUuid::fromString also takes other spellings, such as one in braces, so the shape is checked
    // first. The length test also keeps every at(i) below in range.
    if (text.size() != 36)
        return std::nullopt;
    for (int i = 0; i < 36; ++i) {
        const QChar c = text.at(i);
        const bool hyphenPlace = (i == 8 || i == 13 || i == 18 || i == 23);
        if (hyphenPlace) {
            if (c != u'-')
                return std::nullopt;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return std::nullopt;
        }
    }
    const QUuid id = QUuid::fromString(text);
    // fromString reports failure as the null id, so a null result is accepted only when the text
    // spells out that id.
    if (id.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

bool toUuid(const QJsonValue &v, QUuid &out)
{
    if (!v.isString())
        return false;
    const auto id = parseUuid(v.toString());
    if (!id)
        return false;
    out = *id;
    return true;
}

bool readUuid(const QJsonObject &o, QLatin1StringView key, QUuid &out)
{
    return toUuid(o.value(key), out);
}

bool readStringList(const QJsonObject &o, QLatin1StringView key, QStringList &out)
{
    // One element that is not a string fails the whole list, and out keeps its old content.
    return readArray<QString>(o, key, out, [](const QJsonValue &v, QString &s) {
        if (!v.isString())
            return false;
        s = v.toString();
        return true;
    });
}

bool readOptionalDouble(const QJsonObject &o, QLatin1StringView key, std::optional<double> &out)
{
    const QJsonValue v = o.value(key);
    // Missing and null succeed and clear any earlier value; a value of another type fails and
    // leaves it in place.
    if (v.isUndefined() || v.isNull()) {
        out.reset();
        return true;
    }
    if (!v.isDouble())
        return false;
    out = v.toDouble();
    return true;
}

bool readOptionalInt64(const QJsonObject &o, QLatin1StringView key, std::optional<qint64> &out)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) {
        out.reset();
        return true;
    }
    // A plain local takes the number first, so out is neither set nor cleared when toInt64 refuses
    // it.
    qint64 i = 0;
    if (!toInt64(v, i))
        return false;
    out = i;
    return true;
}

bool readOptionalString(const QJsonObject &o, QLatin1StringView key, std::optional<QString> &out)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) {
        out.reset();
        return true;
    }
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

QString uuidText(const QUuid &id)
{
    // QUuid gives lower-case digits, hence toUpper; parseUuid reads both cases, so the text reads
    // back to the same id.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QJsonArray stringArray(const QStringList &list)
{
    QJsonArray a;
    for (const QString &s : list)
        a.append(s);
    return a;
}

bool isExpressible(const QJsonValue &v)
{
    // Arrays and objects are searched recursively, and the first NaN or infinity at any depth ends
    // the search.
    switch (v.type()) {
    case QJsonValue::Double: return std::isfinite(v.toDouble());
    case QJsonValue::Array: {
        const QJsonArray a = v.toArray();
        for (const QJsonValue &e : a)
            if (!isExpressible(e))
                return false;
        return true;
    }
    case QJsonValue::Object: {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!isExpressible(it.value()))
                return false;
        return true;
    }
    default: return true;
    }
}

} // namespace json
