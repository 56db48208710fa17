/*
 * Derives the pairing link and the two topic names from a pairing, and stores the pairing as JSON.
 * The link and topics use base64url, the stored form standard base64, and reading that back is
 * strict.
 */
#include "core/phone_pairing.h"

#include "core/phone_wire.h"

#include <QJsonObject>

namespace {

bool readStandardBase64(const QJsonObject &o, QLatin1StringView key, QByteArray &out)
{
    const QJsonValue v = o.value(key);
    if (!v.isString())
        return false;
    // Characters outside Latin-1 do not survive this conversion as alphabet characters, so the
    // loop below refuses them.
    const QByteArray text = v.toString().toLatin1();
    // Only the standard alphabet: the wire's "-" and "_" have no place in the file.
    for (const char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+'
                        || c == '/' || c == '=';
        if (!ok)
            return false;
    }
    // Padding is required here: "TQ==" passes, "TQ" does not.
    if (text.size() % 4 != 0 || v.toString().size() != text.size())
        return false;
    // The loop lets "=" stand anywhere; the aborting decoder refuses it when misplaced.
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    out = decoded.decoded;
    return true;
}

} // namespace

QString PhonePairing::uri() const
{
    // Base64url has only letters, digits, "-" and "_", so neither value needs escaping in the
    // link.
    return QStringLiteral("sorvanel://pair?v=1&id=") + PhoneWire::base64URL(id) + QStringLiteral("&k=")
           + PhoneWire::base64URL(key);
}

QString PhonePairing::commandTopic() const
{
    return QStringLiteral("srvl-") + PhoneWire::base64URL(id) + QStringLiteral("-c");
}

QString PhonePairing::statusTopic() const
{
    return QStringLiteral("srvl-") + PhoneWire::base64URL(id) + QStringLiteral("-s");
}

QJsonValue toJson(const PhonePairing &pairing)
{
    QJsonObject o;
    o.insert(QLatin1String("id"), QString::fromLatin1(pairing.id.toBase64()));
    o.insert(QLatin1String("key"), QString::fromLatin1(pairing.key.toBase64()));
    return o;
}

bool fromJson(const QJsonValue &value, PhonePairing &out)
{
    if (!value.isObject())
        return false;
    const QJsonObject o = value.toObject();
    // Filled apart from out, which stays unchanged when either field fails.
    PhonePairing p;
    if (!readStandardBase64(o, QLatin1String("id"), p.id) || !readStandardBase64(o, QLatin1String("key"), p.key))
        return false;
    out = p;
    return true;
}
