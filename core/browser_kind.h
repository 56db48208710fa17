#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

// The browsers whose tabs the program can list and blank through the script tool.
enum class BrowserKind { chrome, safari };

namespace browserKind {

// Chrome, then Safari: the order in which browsers are polled.
const QList<BrowserKind> &allCases();
QString rawValue(BrowserKind kind);
std::optional<BrowserKind> fromRawValue(const QString &raw);
QString bundleID(BrowserKind kind);
// The name in log lines and on the permission card; the same in every language.
QString displayName(BrowserKind kind);
// Exact, case-sensitive match of the identifier.
std::optional<BrowserKind> fromBundleID(const QString &bundleID);

} // namespace browserKind

inline size_t qHash(BrowserKind kind, size_t seed = 0) noexcept { return qHash(int(kind), seed); }
