/*
 * Decides whether an application may be used, by its ID, and keeps the fixed ID lists that go with
 * that decision. isAllowed() asks for the program itself, then the system exemptions, then the
 * policy's own allowed set. The escape hatches, file managers and unsupported browsers take no
 * part in it; they are lists for callers to consult. The fixed sets are built on first use and
 * handed out by reference, so they stay valid while the program runs.
 */
#include "core/app_policy.h"

// IDs are compared exactly, including upper and lower case, so an application known under two
// spellings needs both in a set.
bool AppPolicy::isAllowed(const QString &bundleID) const
{
    // appIdentity::identify gives an empty ID when a window names nothing usable. Refusing it
    // first means that an empty string that slipped into `allowed` cannot let every unnamed window
    // through.
    if (bundleID.isEmpty())
        return false;
    // The program's own ID is optional; when it is unset this step is skipped and the ID has to
    // pass one of the sets below.
    if (selfBundleID && bundleID == *selfBundleID)
        return true;
    // This comes before the policy's own set, so an exempt ID passes even with an empty `allowed`.
    if (systemExempt().contains(bundleID))
        return true;
    return allowed.contains(bundleID);
}

// Whatever is listed here passes under every policy, so an entry added here cannot be blocked by
// leaving it out of a profile. Several programs appear twice, as "org.kde.plasmashell" and
// "plasmashell", because the ID may come from a desktop file or, when none is found, from the
// window class.
const QSet<QString> &AppPolicy::systemExempt()
{
    static const QSet<QString> ids{
        QStringLiteral("com.apple.finder"),
        QStringLiteral("com.apple.dock"),
        QStringLiteral("com.apple.loginwindow"),
        QStringLiteral("com.apple.SecurityAgent"),
        QStringLiteral("com.apple.ScreenSaver.Engine"),
        QStringLiteral("com.apple.systemuiserver"),
        QStringLiteral("com.apple.controlcenter"),
        QStringLiteral("com.apple.notificationcenterui"),
        QStringLiteral("com.apple.UserNotificationCenter"),
        QStringLiteral("com.apple.coreservices.uiagent"),
        QStringLiteral("com.apple.Spotlight"),
        QStringLiteral("com.apple.WindowManager"),
        // Desktop shells, panels, launchers and notification daemons.
        QStringLiteral("org.gnome.Shell"),
        QStringLiteral("gnome-shell"),
        QStringLiteral("org.kde.plasmashell"),
        QStringLiteral("plasmashell"),
        QStringLiteral("org.kde.krunner"),
        QStringLiteral("xfce4-panel"),
        QStringLiteral("xfdesktop"),
        QStringLiteral("xfce4-notifyd"),
        QStringLiteral("mate-panel"),
        QStringLiteral("mate-notification-daemon"),
        QStringLiteral("cinnamon"),
        QStringLiteral("budgie-panel"),
        QStringLiteral("lxpanel"),
        QStringLiteral("lxqt-panel"),
        QStringLiteral("lxqt-runner"),
        QStringLiteral("tint2"),
        QStringLiteral("plank"),
        // The desktop's file managers, which also draw the desktop on most of them.
        QStringLiteral("org.gnome.Nautilus"),
        QStringLiteral("org.kde.dolphin"),
        QStringLiteral("thunar"),
        QStringLiteral("Thunar"),
        QStringLiteral("nemo"),
        QStringLiteral("caja"),
        QStringLiteral("caja-browser"),
        QStringLiteral("pcmanfm"),
        QStringLiteral("pcmanfm-qt"),
        // Authentication agents.
        QStringLiteral("polkit-gnome-authentication-agent-1"),
        QStringLiteral("org.kde.polkit-kde-authentication-agent-1"),
        QStringLiteral("polkit-kde-authentication-agent-1"),
        QStringLiteral("polkit-mate-authentication-agent-1"),
        QStringLiteral("xfce-polkit"),
        QStringLiteral("lxpolkit"),
        QStringLiteral("lxqt-policykit-agent"),
        // Screen lockers.
        QStringLiteral("xscreensaver"),
        QStringLiteral("light-locker"),
        QStringLiteral("xfce4-screensaver"),
        QStringLiteral("mate-screensaver"),
        QStringLiteral("cinnamon-screensaver"),
        QStringLiteral("kscreenlocker_greet"),
        QStringLiteral("i3lock"),
        QStringLiteral("xsecurelock"),
    };
    return ids;
}

// Terminals, system monitors and settings panels. Being listed here does not block an ID:
// isAllowed() never reads this set, so "xterm" passes if the policy allows it. The set shares no
// ID with systemExempt(); one in both would pass everywhere.
const QSet<QString> &AppPolicy::escapeHatches()
{
    static const QSet<QString> ids{
        QStringLiteral("com.apple.Terminal"),
        QStringLiteral("com.googlecode.iterm2"),
        QStringLiteral("dev.warp.Warp-Stable"),
        QStringLiteral("net.kovidgoyal.kitty"),
        QStringLiteral("com.apple.ActivityMonitor"),
        QStringLiteral("com.apple.systempreferences"),
        QStringLiteral("com.apple.ScriptEditor2"),
        QStringLiteral("com.apple.Automator"),
        // Terminals.
        QStringLiteral("org.gnome.Terminal"),
        QStringLiteral("org.gnome.Console"),
        QStringLiteral("org.gnome.Ptyxis"),
        QStringLiteral("org.kde.konsole"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("mate-terminal"),
        QStringLiteral("xterm"),
        QStringLiteral("debian-xterm"),
        QStringLiteral("debian-uxterm"),
        QStringLiteral("lxterminal"),
        QStringLiteral("qterminal"),
        QStringLiteral("terminator"),
        QStringLiteral("com.gexperts.Tilix"),
        QStringLiteral("kitty"),
        QStringLiteral("Alacritty"),
        QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("rxvt-unicode"),
        // System monitors.
        QStringLiteral("org.gnome.SystemMonitor"),
        QStringLiteral("gnome-system-monitor"),
        QStringLiteral("org.kde.plasma-systemmonitor"),
        QStringLiteral("org.kde.ksysguard"),
        QStringLiteral("xfce4-taskmanager"),
        QStringLiteral("mate-system-monitor"),
        QStringLiteral("lxtask"),
        QStringLiteral("htop"),
        // Settings panels.
        QStringLiteral("org.gnome.Settings"),
        QStringLiteral("gnome-control-center"),
        QStringLiteral("systemsettings"),
        QStringLiteral("kdesystemsettings"),
        QStringLiteral("xfce-settings-manager"),
        QStringLiteral("mate-control-center"),
        QStringLiteral("cinnamon-settings"),
        QStringLiteral("lxqt-config"),
    };
    return ids;
}

// Returns every file manager in the table once, with those of the current desktop moved to the
// front. "ubuntu:GNOME" puts Nautilus first, since "ubuntu" matches nothing; "X-Cinnamon" gives
// nemo, then Nautilus, dolphin, thunar and the rest in table order.
QStringList AppPolicy::fileManagers(const QString &currentDesktop)
{
    // (desktop name as XDG_CURRENT_DESKTOP spells it, its file manager), most common first.
    static const QList<std::pair<QString, QString>> known{
        {QStringLiteral("GNOME"), QStringLiteral("org.gnome.Nautilus")},
        {QStringLiteral("KDE"), QStringLiteral("org.kde.dolphin")},
        {QStringLiteral("XFCE"), QStringLiteral("thunar")},
        {QStringLiteral("X-Cinnamon"), QStringLiteral("nemo")},
        {QStringLiteral("MATE"), QStringLiteral("caja")},
        {QStringLiteral("LXQt"), QStringLiteral("pcmanfm-qt")},
        {QStringLiteral("LXDE"), QStringLiteral("pcmanfm")},
    };
    QStringList ordered;
    // XDG_CURRENT_DESKTOP may hold several names separated by colons, and their order decides the
    // order of the result. An empty value gives no names, which leaves the plain table order.
    for (const QString &desktop : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Case is ignored for the desktop name only. The check for IDs already present keeps a
        // repeated name, as in "KDE:kde", from adding dolphin twice.
        for (const auto &[name, id] : known)
            if (desktop.compare(name, Qt::CaseInsensitive) == 0 && !ordered.contains(id))
                ordered.append(id);
    }
    // Adds the managers not placed yet, so an unknown desktop still gets the full list and the
    // result is never empty.
    for (const auto &entry : known)
        if (!ordered.contains(entry.second))
            ordered.append(entry.second);
    return ordered;
}

// A free function, not part of AppPolicy, and without effect on isAllowed(). The ID tells one
// packaging of a browser from another: "firefox_firefox" is in the set but plain "firefox" is not,
// and "com.google.Chrome" is while "google-chrome" is not. An entry therefore has to match the
// exact ID of the package that is meant.
const QSet<QString> &unsupportedBrowsers()
{
    static const QSet<QString> ids{
        QStringLiteral("org.mozilla.firefox"),
        QStringLiteral("company.thebrowser.Browser"),
        QStringLiteral("com.brave.Browser"),
        QStringLiteral("com.microsoft.edgemac"),
        QStringLiteral("com.operasoftware.Opera"),
        QStringLiteral("com.vivaldi.Vivaldi"),
        // The browsers the program's extension cannot reach: those in a sandbox that keeps
        // the native-messaging host from starting (Snap, Flatpak), those without the
        // extension interface, and browsers the program does not know.
        QStringLiteral("chromium-browser"),
        QStringLiteral("chromium_chromium"),
        QStringLiteral("firefox_firefox"),
        QStringLiteral("org.chromium.Chromium"),
        QStringLiteral("google-chrome-beta"),
        QStringLiteral("com.microsoft.Edge"),
        QStringLiteral("com.google.Chrome"),
        QStringLiteral("opera"),
        QStringLiteral("com.opera.Opera"),
        QStringLiteral("org.gnome.Epiphany"),
        QStringLiteral("epiphany"),
    };
    return ids;
}
