/*
 * Works out which browsers an application list allows, which entries deserve a warning, and how
 * the allowed domains change. The functions keep no state: each takes a list and returns a new
 * result, leaving its input alone. Domains are matched through sameText when added and when
 * removed, so an entry that blocks a duplicate is also one that removal finds.
 */
#include "core/profile_rules.h"

#include "core/allowed_app.h"
#include "core/app_policy.h"
#include "core/domain_policy.h"

namespace {

// Text equality under canonical equivalence: the same letters in two normal forms match,
// letter case still counts.
bool sameText(const QString &a, const QString &b)
{
    // Skips building two normalized copies when the strings are already identical.
    if (a == b)
        return true;
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace

QList<BrowserKind> ProfileRules::allowedBrowsers(const QList<AllowedApp> &apps)
{
    QList<BrowserKind> browsers;
    // The browser kinds drive the outer loop, so the result follows their order and not that of
    // the applications; the break keeps a twice-listed application from adding its browser twice.
    for (BrowserKind kind : browserKind::allCases()) {
        const QString id = browserKind::bundleID(kind);
        for (const AllowedApp &app : apps) {
            if (sameText(app.bundleID, id)) {
                browsers.append(kind);
                break;
            }
        }
    }
    return browsers;
}

bool ProfileRules::isUncontrolledBrowser(const QString &bundleID)
{
    return unsupportedBrowsers().contains(bundleID);
}

QList<ProfileRules::AppWarning> ProfileRules::appWarnings(const QList<AllowedApp> &apps)
{
    QList<AppWarning> warnings;
    for (const AllowedApp &app : apps) {
        if (AppPolicy::escapeHatches().contains(app.bundleID))
            warnings.append({WarningKind::escapeHatch, app.name});
        if (isUncontrolledBrowser(app.bundleID))
            warnings.append({WarningKind::unsupportedBrowser, app.name});
    }
    return warnings;
}

ProfileRules::DomainAddition ProfileRules::addDomain(const QStringList &domains, const QString &typed)
{
    DomainAddition result{domains, false, typed, false};
    const std::optional<QString> domain = DomainPolicy::normalize(typed);
    if (!domain) {
        // Empty input is no error, only nothing to add.
        result.invalid = !typed.isEmpty();
        return result;
    }
    // Cleared before the duplicate check, so a domain already listed empties the field too, with
    // added left false.
    result.remainingText.clear();
    for (const QString &d : domains)
        if (sameText(d, *domain))
            return result;
    result.domains.append(*domain);
    result.added = true;
    return result;
}

QStringList ProfileRules::removeDomain(const QStringList &domains, const QString &domain)
{
    QStringList kept;
    for (const QString &d : domains)
        if (!sameText(d, domain))
            kept.append(d);
    return kept;
}

QList<AllowedApp> ProfileRules::removeApp(const QList<AllowedApp> &apps, const QString &bundleID)
{
    QList<AllowedApp> kept;
    for (const AllowedApp &app : apps)
        if (app.bundleID != bundleID)
            kept.append(app);
    return kept;
}
