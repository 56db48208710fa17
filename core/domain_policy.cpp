#include "core/domain_policy.h"

#include <QSet>
#include <QUrl>

namespace {

const QSet<QString> &neutralPages()
{
    static const QSet<QString> pages{
        QStringLiteral("about:blank"),
        QStringLiteral("about:newtab"),
        QStringLiteral("chrome://newtab/"),
        QStringLiteral("chrome://new-tab-page/"),
        QStringLiteral("favorites://"),
        QStringLiteral("topsites://"),
        // Firefox's own start pages.
        QStringLiteral("about:home"),
        QStringLiteral("about:privatebrowsing"),
    };
    return pages;
}

QString withoutWww(const QString &host)
{
    return host.startsWith(QLatin1String("www.")) ? host.mid(4) : host;
}

} // namespace

std::optional<QString> DomainPolicy::normalize(const QString &typed)
{
    QString text = typed.trimmed().toLower();
    if (text.isEmpty())
        return std::nullopt;
    // Without a scheme QUrl takes "example.com" for a path and reports no host.
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("https://"));
    const QUrl url(text);
    if (!url.isValid())
        return std::nullopt;
    const QString host = url.host().toLower();
    if (host.isEmpty() || !host.contains(QLatin1Char('.')))
        return std::nullopt;
    const QString domain = withoutWww(host);
    if (!domain.contains(QLatin1Char('.')))
        return std::nullopt;
    return domain;
}

bool DomainPolicy::isAllowed(const QString &address, const QStringList &allowedDomains)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return true;
    // The whole address must match: "about:blank#x" is not neutral and fails the scheme check
    // below.
    if (neutralPages().contains(trimmed.toLower()))
        return true;
    const QUrl url(trimmed);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    const QString host = withoutWww(url.host().toLower());
    if (host.isEmpty())
        return false;
    for (const QString &domain : allowedDomains) {
        if (domain.isEmpty())
            continue;
        if (host == domain)
            return true;
        // The character before the suffix must be a dot. For "a.example.com" and "example.com"
        // that is index 13 - 11 - 1 = 1, a dot; "badexample.com" has "d" at index 2 and is
        // refused. The size check keeps the index from going negative.
        if (host.size() > domain.size() && host.endsWith(domain)
            && host.at(host.size() - domain.size() - 1) == QLatin1Char('.'))
            return true;
    }
    return false;
}

QString DomainPolicy::displayName(const QString &address)
{
    const QUrl url(address);
    if (url.isValid() && !url.host().isEmpty())
        return withoutWww(url.host());
    return address;
}
