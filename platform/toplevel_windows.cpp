/*
 * Turns a flat list of windows into applications and compares two such lists. keyOf() ties it
 * together: group() stores its key as the application's pid, frontmost() computes it again to find
 * the focused window's application, and compare() matches the two lists by it. The functions keep
 * no state between calls.
 */
#include "platform/toplevel_windows.h"

#include <QHash>

namespace platform::toplevelApps {

qint32 keyOf(const ToplevelWindow &window, const AppIdentity &identity)
{
    if (window.pid > 0)
        return window.pid;
    // Without a process, the windows of one application share its identity's key; a window
    // that tells nothing at all is its own application.
    const QString name =
        identity.bundleID.isEmpty() ? QStringLiteral("#") + QString::number(window.id) : identity.bundleID;
    // The mask leaves 0 to 1073741823, so the key runs from -1 down to -1073741824 and cannot meet
    // a real pid or 0.
    return -qint32(qHash(name) & 0x3fffffff) - 1;
}

QList<RunningApp> group(const QList<ToplevelWindow> &windows, const Identify &identify,
                        const IsThisProgram &isThisProgram)
{
    QList<RunningApp> apps;
    QHash<qint32, qsizetype> at;
    QHash<qint32, bool> allMinimised;
    for (const ToplevelWindow &w : windows) {
        const AppIdentity identity = identify(w);
        const qint32 key = keyOf(w, identity);
        const bool regular =
            (w.kind == ToplevelWindow::Kind::normal || w.kind == ToplevelWindow::Kind::dialog) && !w.skipTaskbar;
        auto found = at.constFind(key);
        if (found == at.constEnd()) {
            RunningApp app;
            app.pid = key;
            app.bundleID = identity.bundleID;
            app.name = identity.name;
            app.path = identity.desktopFilePath;
            app.activationPolicy = regular ? ActivationPolicy::regular : ActivationPolicy::accessory;
            app.isThisProgram = w.pid > 0 && isThisProgram(w.pid);
            // An index is kept because appending can move the list's elements.
            at.insert(key, apps.size());
            allMinimised.insert(key, w.minimised);
            apps.append(app);
            continue;
        }
        RunningApp &app = apps[*found];
        // One regular window is enough; a later accessory window does not take the policy back.
        if (regular)
            app.activationPolicy = ActivationPolicy::regular;
        // The first window that names the application names it for all.
        if (app.bundleID.isEmpty() && !identity.bundleID.isEmpty()) {
            app.bundleID = identity.bundleID;
            app.name = identity.name;
            app.path = identity.desktopFilePath;
        }
        // A single window that is not minimised turns this false for good: true, false, true ends
        // as false.
        allMinimised[key] = allMinimised.value(key) && w.minimised;
    }
    for (RunningApp &app : apps)
        app.isHidden = allMinimised.value(app.pid);
    return apps;
}

std::optional<RunningApp> frontmost(const QList<ToplevelWindow> &windows, const QList<RunningApp> &apps,
                                    const Identify &identify)
{
    for (const ToplevelWindow &w : windows) {
        if (!w.focused || w.minimised)
            continue;
        // Identified the same way as in group(), or the keys would not match.
        const qint32 key = keyOf(w, identify(w));
        for (const RunningApp &app : apps)
            if (app.pid == key)
                return app;
    }
    return std::nullopt;
}

Changes compare(const QList<RunningApp> &before, const QList<RunningApp> &after)
{
    // The pointers lead into `before`, which stays unchanged throughout.
    QHash<qint32, const RunningApp *> known;
    for (const RunningApp &app : before)
        known.insert(app.pid, &app);
    Changes changes;
    for (const RunningApp &app : after) {
        const RunningApp *was = known.value(app.pid);
        if (!was) {
            // An application first seen with all its windows minimised is not told as launched;
            // when a later look finds one open, it counts as shown. Applications that are gone are
            // not reported.
            if (!app.isHidden)
                changes.launched.append(app);
        } else if (was->isHidden && !app.isHidden) {
            changes.shown.append(app);
        }
    }
    return changes;
}

} // namespace platform::toplevelApps
