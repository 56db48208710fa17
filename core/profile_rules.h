#pragma once

#include "core/allowed_app.h"
#include "core/browser_kind.h"

#include <QList>
#include <QString>
#include <QStringList>

// The rules behind the profile editor: which browsers a profile lets run, which of its
// applications weaken a session, and how a typed site joins the allowed domains.
struct ProfileRules {
    // Why an allowed application draws a warning.
    enum class WarningKind {
        // It can be used to get around the lock (a terminal, a task manager, settings).
        escapeHatch,
        // A browser whose sites the session cannot control.
        unsupportedBrowser,
    };

    struct AppWarning {
        WarningKind kind;
        // The application's stored name, as the picker saved it.
        QString name;

        bool operator==(const AppWarning &) const = default;
    };

    // The browsers among the allowed applications whose tabs the program can read, each
    // once, in the order of `browserKind::allCases`.
    // Identifiers are compared exactly, letter case included.
    static QList<BrowserKind> allowedBrowsers(const QList<AllowedApp> &apps);

    // True for every browser whose tabs cannot be read (its sites are not controlled).
    static bool isUncontrolledBrowser(const QString &bundleID);

    // One warning per reason per application, in the order of the list: an escape hatch
    // before an uncontrolled browser.
    static QList<AppWarning> appWarnings(const QList<AllowedApp> &apps);

    // What adding a typed site does.
    struct DomainAddition {
        // The domains afterwards; equal to the input when nothing was added.
        QStringList domains;
        // True when the list grew, so the profile must be written.
        bool added = false;
        // What the entry field holds afterwards: emptied once the text named a domain.
        QString remainingText;
        // True when a non-empty text named no domain.
        bool invalid = false;

        bool operator==(const DomainAddition &) const = default;
    };

    // Normalises the typed text (untrimmed, as the field holds it) and appends the domain
    // unless an equal entry is already there. A text that names no domain leaves the list
    // and the text alone and is invalid unless it is empty.
    static DomainAddition addDomain(const QStringList &domains, const QString &typed);

    // The list without every entry equal to `domain`; the rest keep their order.
    static QStringList removeDomain(const QStringList &domains, const QString &domain);
    // The list without every application of that identifier; the rest keep their order.
    static QList<AllowedApp> removeApp(const QList<AllowedApp> &apps, const QString &bundleID);
};
