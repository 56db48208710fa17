#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Which web pages a session allows, and how typed domains are stored.
struct DomainPolicy {
    // The lower-case host of what the user typed, without one leading "www."; nothing when
    // the text is not a usable domain (empty, unparsable, or a single label).
    static std::optional<QString> normalize(const QString &typed);
    // Empty addresses and the neutral start pages are always allowed; otherwise only http
    // and https pages whose host is an allowed domain or any subdomain of one.
    static bool isAllowed(const QString &url, const QStringList &allowedDomains);
    // The site's host without one leading "www." for messages and logs; the text itself
    // when it has no host.
    static QString displayName(const QString &url);
};
