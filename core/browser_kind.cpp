#include "core/browser_kind.h"

namespace browserKind {

const QList<BrowserKind> &allCases()
{
    static const QList<BrowserKind> cases{BrowserKind::chrome, BrowserKind::safari};
    return cases;
}

QString rawValue(BrowserKind kind)
{
    return kind == BrowserKind::safari ? QStringLiteral("safari") : QStringLiteral("chrome");
}

std::optional<BrowserKind> fromRawValue(const QString &raw)
{
    for (BrowserKind k : allCases())
        if (rawValue(k) == raw)
            return k;
    return std::nullopt;
}

QString bundleID(BrowserKind kind)
{
    return kind == BrowserKind::safari ? QStringLiteral("com.apple.Safari") : QStringLiteral("com.google.Chrome");
}

QString displayName(BrowserKind kind)
{
    return kind == BrowserKind::safari ? QStringLiteral("Safari") : QStringLiteral("Chrome");
}

std::optional<BrowserKind> fromBundleID(const QString &id)
{
    for (BrowserKind k : allCases())
        if (bundleID(k) == id)
            return k;
    return std::nullopt;
}

} // namespace browserKind
