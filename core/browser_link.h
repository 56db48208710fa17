#pragma once

#include "core/browser_kind.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The wire between the browser extension, the native-messaging host and the program. Every
// hop carries the browsers' native-messaging framing: a 32-bit length in the machine's byte
// order, then that many bytes of UTF-8 JSON. Every reader holds a limit, and reads each
// message strictly: a known type with exactly its fields, of their types, nothing else.
//
// From the extension: {"type":"tabs","windows":[{"id":N,"url":"...","front":true}, ...]},
// with "request":N when it answers a listing, without when it reports a change.
// To the extension: {"type":"list","request":N} and {"type":"blank","window":N,"url":"..."}, which
// blanks the window's active tab only while it still shows that address.
namespace browserLink {

// The largest message either side takes: the browsers' own limit towards an extension.
constexpr qsizetype maxMessageBytes = 1024 * 1024;
// More windows than anyone keeps open; a listing beyond it is refused whole.
constexpr qsizetype maxWindows = 1000;

// The native-messaging host's registered name, the same for every browser.
QString hostName();
// The Firefox extension's id (Firefox names an extension by the id its manifest gives).
QString firefoxExtensionID();
// The Chromium family's extension id for a public key in DER form: the first 16 bytes of its
// SHA-256, each half-byte written as a letter from "a" to "p".
QString chromiumExtensionID(const QByteArray &publicKeyDer);

enum class Direction { fromBrowser, toBrowser };

// The bytes of one message: the length, then the compact JSON.
QByteArray frame(const QJsonObject &message);
// The message in a frame's payload when it is one this direction may carry; nothing for
// anything else (not UTF-8 JSON, not an object, an unknown type, a missing or extra field,
// a number out of range).
std::optional<QJsonObject> readMessage(QByteArrayView payload, Direction direction);

// One window's active tab as the extension reports it.
struct ReportedWindow {
    qint64 id = 0;
    QString url;
    bool front = false;

    bool operator==(const ReportedWindow &) const = default;
};

// The windows of a "tabs" message that `readMessage` let through.
QList<ReportedWindow> windowsOf(const QJsonObject &tabsMessage);

// The host manifest a browser reads to find the host: its name, the host program's path, and
// the one extension allowed to start it (an origin for the Chromium family, an id for Firefox).
QByteArray hostManifest(BrowserKind kind, const QString &hostPath, const QString &chromiumID);

} // namespace browserLink
