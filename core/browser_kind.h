#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

// The browsers whose tabs the program can list and blank, through its browser extension and
// the native-messaging host: the Chromium family and Firefox, each by its desktop-file ID.
enum class BrowserKind { chrome, chromium, brave, vivaldi, edge, firefox, firefoxEsr };

namespace browserKind {

// The order in which browsers are polled and shown.
const QList<BrowserKind> &allCases();
QString rawValue(BrowserKind kind);
std::optional<BrowserKind> fromRawValue(const QString &raw);
// Its desktop-file ID without ".desktop".
QString bundleID(BrowserKind kind);
// The name in log lines and on the permission card; the same in every language.
QString displayName(BrowserKind kind);
// Exact, case-sensitive match of the identifier.
std::optional<BrowserKind> fromBundleID(const QString &bundleID);
// The browser whose main program is the file at `executablePath` (as /proc/PID/exe gives
// it), judged by the file's name only; nothing for any other program.
std::optional<BrowserKind> fromExecutable(const QString &executablePath);
// True for Firefox and Firefox ESR, whose extension and host manifest differ from the
// Chromium family's.
bool isFirefox(BrowserKind kind);
// The browser's own configuration folder under the user's ".config" (Chromium family) or
// home (Firefox), relative: where its host manifests live.
QString nativeHostFolder(BrowserKind kind);
// The Chromium family's per-user folder of external extensions, relative to ".config";
// empty for Firefox, which has none a user can use without weakening the browser.
QString externalExtensionsFolder(BrowserKind kind);

} // namespace browserKind

inline size_t qHash(BrowserKind kind, size_t seed = 0) noexcept
{
    return qHash(int(kind), seed);
}
