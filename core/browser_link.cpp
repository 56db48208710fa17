/*
 * Builds and checks the messages that pass between the browser extension and the program. Outgoing
 * objects go through frame(), which puts the length in front; incoming payloads, with the length
 * already taken off, go through readMessage(), which checks size, then JSON, then the fields
 * allowed in that direction. Only a "tabs" message that passed there should reach windowsOf(),
 * which converts without checking again. The remaining functions give the identifiers and the
 * manifest by which a browser finds the host and knows its extension.
 */
#include "core/browser_link.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSet>
#include <cstring>

namespace {

// Integers travel as JSON numbers; only whole ones a double holds exactly are taken.
constexpr double kLargestExactInteger = 9007199254740991.0;

// The range is tested before the cast because converting a double that does not fit qint64 is
// undefined. 7 passes; -1 fails the range, and 3.5 fails because it casts to 3.
bool isWholeNumber(const QJsonValue &v)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    return d >= 0 && d <= kLargestExactInteger && d == double(qint64(d));
}

// The first loop finds missing keys, the second finds keys in neither set. Values are not looked
// at, so callers check the types themselves.
bool hasExactly(const QJsonObject &o, const QSet<QString> &required, const QSet<QString> &optional = {})
{
    for (const QString &key : required)
        if (!o.contains(key))
            return false;
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!required.contains(it.key()) && !optional.contains(it.key()))
            return false;
    return true;
}

bool isWindow(const QJsonValue &v)
{
    if (!v.isObject())
        return false;
    const QJsonObject w = v.toObject();
    return hasExactly(w, {QStringLiteral("id"), QStringLiteral("url"), QStringLiteral("front")})
           && isWholeNumber(w.value(QLatin1String("id"))) && w.value(QLatin1String("url")).isString()
           && w.value(QLatin1String("front")).isBool();
}

// One bad window refuses the whole listing, so a reader never works from part of one. "request"
// may be absent, but when present it must be a whole number; null is refused.
bool isFromBrowser(const QJsonObject &o)
{
    if (o.value(QLatin1String("type")).toString() != QLatin1String("tabs"))
        return false;
    if (!hasExactly(o, {QStringLiteral("type"), QStringLiteral("windows")}, {QStringLiteral("request")}))
        return false;
    if (o.contains(QLatin1String("request")) && !isWholeNumber(o.value(QLatin1String("request"))))
        return false;
    const QJsonValue windows = o.value(QLatin1String("windows"));
    if (!windows.isArray() || windows.toArray().size() > browserLink::maxWindows)
        return false;
    for (const QJsonValue &w : windows.toArray())
        if (!isWindow(w))
            return false;
    return true;
}

bool isToBrowser(const QJsonObject &o)
{
    // A missing type or one that is not a string reads as an empty string, matches neither branch
    // and is refused.
    const QString type = o.value(QLatin1String("type")).toString();
    if (type == QLatin1String("list"))
        return hasExactly(o, {QStringLiteral("type"), QStringLiteral("request")})
               && isWholeNumber(o.value(QLatin1String("request")));
    if (type == QLatin1String("blank"))
        return hasExactly(o, {QStringLiteral("type"), QStringLiteral("window"), QStringLiteral("url")})
               && isWholeNumber(o.value(QLatin1String("window"))) && o.value(QLatin1String("url")).isString();
    return false;
}

} // namespace

namespace browserLink {

QString hostName()
{
    return QStringLiteral("org.sorvanel.browser_link");
}

QString firefoxExtensionID()
{
    return QStringLiteral("browser-link@sorvanel.org");
}

QString chromiumExtensionID(const QByteArray &publicKeyDer)
{
    // Half of the 32-byte digest, two letters to a byte, gives the 32 letters of an id.
    const QByteArray hash = QCryptographicHash::hash(publicKeyDer, QCryptographicHash::Sha256).left(16);
    QString id;
    id.reserve(32);
    for (char byte : hash) {
        // Plain char may be signed, and a negative value would shift to a letter outside "a" to
        // "p". As unsigned, 0x3f gives 3 and 15, so "d" and "p".
        const auto b = static_cast<unsigned char>(byte);
        id.append(QChar(u'a' + (b >> 4)));
        id.append(QChar(u'a' + (b & 0x0f)));
    }
    return id;
}

QByteArray frame(const QJsonObject &message)
{
    const QByteArray json = QJsonDocument(message).toJson(QJsonDocument::Compact);
    // Counts bytes of UTF-8, not characters. {"request":7,"type":"list"} is 27 bytes, so its frame
    // is 4 + 27 = 31.
    const auto length = static_cast<quint32>(json.size());
    QByteArray out(sizeof length, Qt::Uninitialized);
    std::memcpy(out.data(), &length, sizeof length);
    return out + json;
}

std::optional<QJsonObject> readMessage(QByteArrayView payload, Direction direction)
{
    // Checked before the copy and the parse, so an oversized payload costs neither; one of exactly
    // the limit is still read.
    if (payload.size() > maxMessageBytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const bool ok = direction == Direction::fromBrowser ? isFromBrowser(o) : isToBrowser(o);
    if (!ok)
        return std::nullopt;
    return o;
}

QList<ReportedWindow> windowsOf(const QJsonObject &tabsMessage)
{
    QList<ReportedWindow> out;
    for (const QJsonValue &v : tabsMessage.value(QLatin1String("windows")).toArray()) {
        const QJsonObject w = v.toObject();
        // The cast loses nothing, since isWholeNumber() let through only integers that a double
        // holds exactly.
        out.append({qint64(w.value(QLatin1String("id")).toDouble()), w.value(QLatin1String("url")).toString(),
                    w.value(QLatin1String("front")).toBool()});
    }
    return out;
}

QByteArray hostManifest(BrowserKind kind, const QString &hostPath, const QString &chromiumID)
{
    QJsonObject o{
        {QStringLiteral("name"), hostName()},
        {QStringLiteral("description"), QStringLiteral("Quenlow browser link")},
        {QStringLiteral("path"), hostPath},
        {QStringLiteral("type"), QStringLiteral("stdio")},
    };
    // Firefox is given the bare extension id and leaves `chromiumID` unused; the others are given
    // an origin, whose closing slash is part of the form they expect.
    if (browserKind::isFirefox(kind))
        o.insert(QStringLiteral("allowed_extensions"), QJsonArray{firefoxExtensionID()});
    else
        o.insert(QStringLiteral("allowed_origins"),
                 QJsonArray{QStringLiteral("chrome-extension://") + chromiumID + QLatin1Char('/')});
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

} // namespace browserLink
