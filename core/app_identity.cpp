/*
 * Turns the hints a window gives about itself into one application identity, stopping at the first
 * hint that leads to an answer. A desktop entry found in the index supplies ID, name and path;
 * without one the window's own words are used, but its ID only after claimedID has accepted it.
 */
#include "core/app_identity.h"

#include "core/desktop_entry_index.h"
#include "core/window_identity_hints.h"

namespace appIdentity {

namespace {

AppIdentity fromEntry(const DesktopEntry &e, const QString &fallbackName)
{
    return {e.id, e.name.isEmpty() ? fallbackName : e.name, e.path};
}

// An ID that a window names itself: kept as given when it is a safe file name, with a
// ".desktop" suffix or a folder part (some clients send a path) taken off.
QString claimedID(QString raw, bool mayBePath)
{
    raw = raw.trimmed();
    const qsizetype slash = raw.lastIndexOf(u'/');
    // "/usr/share/applications/org.kde.kate.desktop" becomes "org.kde.kate". Any other text with a
    // slash keeps it and is left to isSafeID to judge.
    if (mayBePath && raw.startsWith(u'/') && !raw.contains(QStringLiteral("..")))
        raw = raw.mid(slash + 1);
    if (raw.endsWith(QStringLiteral(".desktop")))
        raw.chop(8);
    return desktopEntry::isSafeID(raw) ? raw : QString();
}

} // namespace

AppIdentity identify(const WindowIdentityHints &hints, const DesktopEntryIndex &index)
{
    const QString className = !hints.wmClassClass.isEmpty() ? hints.wmClassClass : hints.wmClassInstance;

    const std::pair<QString, bool> claims[] = {{hints.gtkApplicationID, false}, {hints.kdeDesktopFile, true}};
    for (const auto &[raw, mayBePath] : claims) {
        const QString id = claimedID(raw, mayBePath);
        if (id.isEmpty())
            continue;
        if (const DesktopEntry *e = index.byID(id))
            return fromEntry(*e, className);
        // A usable claim settles the matter even without a desktop entry, so the window class is
        // then never looked up.
        return {id, className.isEmpty() ? id : className, {}};
    }

    // Both class names are tried against StartupWMClass before either is tried as an ID, so an
    // instance that matches here wins over a class that would match an ID below.
    for (const QString &cls : {hints.wmClassClass, hints.wmClassInstance}) {
        if (cls.isEmpty())
            continue;
        if (const DesktopEntry *e = index.byStartupWMClass(cls))
            return fromEntry(*e, className);
    }
    for (const QString &cls : {hints.wmClassClass, hints.wmClassInstance}) {
        if (cls.isEmpty())
            continue;
        if (const DesktopEntry *e = index.byIDIgnoringCase(cls))
            return fromEntry(*e, className);
    }

    if (!hints.executablePath.isEmpty()) {
        if (const DesktopEntry *e = index.byProgram(hints.executablePath))
            return fromEntry(*e, className);
    }

    // A class that is no safe ID leaves the ID empty while the name still shows it;
    // AppPolicy::isAllowed refuses an empty ID.
    const QString id = claimedID(className, false);
    return {id, className, {}};
}

} // namespace appIdentity
