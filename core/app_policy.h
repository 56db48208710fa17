#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// Which applications a session allows. Identities are desktop-file IDs, compared exactly.
struct AppPolicy {
    // The session's allowed identifiers (minus browsers that refused scripting).
    QSet<QString> allowed;
    // The program's own identifier, always allowed.
    std::optional<QString> selfBundleID;

    // An empty identifier means the application has none, and is never allowed.
    bool isAllowed(const QString &bundleID) const;

    // Parts of the desktop itself that are never blocked.
    static const QSet<QString> &systemExempt();
    // Applications with which a user can get around the lock (the profile editor warns).
    static const QSet<QString> &escapeHatches();
    // File managers that stand in where the desktop's own file browser is wanted, the one
    // belonging to `currentDesktop` (as in XDG_CURRENT_DESKTOP, colon-separated) first.
    static QStringList fileManagers(const QString &currentDesktop);

    bool operator==(const AppPolicy &) const = default;
};

// Browsers whose tabs cannot be read or blanked, so their sites are not controlled.
const QSet<QString> &unsupportedBrowsers();
