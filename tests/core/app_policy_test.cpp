/*
 * Checks which apps the policy lets through and the constant lists it rests on. An id passes if it
 * is in the allowed set, is the program's own id or belongs to the exempt system parts, and an
 * empty id is refused. The remaining tests pin the entries of the constant lists, the rules
 * between those lists, the order of file managers for each desktop, and the browser kinds with
 * their two separate spellings, raw value and bundle id.
 */
#include "core/app_policy.h"
#include "core/browser_kind.h"

#include <gtest/gtest.h>

namespace {

// Gives the policy an own id as well as the allowed ids, so a case that expects "sorvanel" to pass
// tests the own id and not the allowed set.
AppPolicy policyAllowing(std::initializer_list<const char *> ids)
{
    AppPolicy p;
    for (const char *id : ids)
        p.allowed.insert(QString::fromUtf8(id));
    p.selfBundleID = QStringLiteral("sorvanel");
    return p;
}

} // namespace

TEST(AppPolicy, DecidesByIdentityExactly)
{
    // Only two ids are allowed here. Any other id that passes in the table does so as the program
    // itself or as an exempt part.
    const AppPolicy p = policyAllowing({"org.gnome.TextEditor", "firefox"});
    struct Case {
        const char *id;
        bool allowed;
    } cases[] = {
        {"", false},        // no identity is never allowed
        {"sorvanel", true}, // the program itself
        {"org.gnome.TextEditor", true},
        {"org.gnome.texteditor", false}, // case-sensitive
        {"firefox", true},
        {"firefox-esr", false},
        {"com.apple.finder", true},  // exempt system component
        {"com.apple.Finder", false}, // exemptions are case-sensitive too
        {"org.gnome.Shell", true},   // desktop shell
        {"xscreensaver", true},      // screen locker
        {"polkit-gnome-authentication-agent-1", true},
        {"org.gnome.Terminal", false}, // escape hatches are treated like any other app
    };
    // Matching is on the whole id: "firefox" in the set does not let "firefox-esr" through.
    for (const Case &c : cases)
        EXPECT_EQ(p.isAllowed(QString::fromUtf8(c.id)), c.allowed) << c.id;
}

TEST(AppPolicy, EmptyAllowedSetStillAllowsSelfAndExempt)
{
    AppPolicy p;
    // The own id is still empty at this point, so an empty id must be refused before it is
    // compared, or it would pass as the program itself.
    EXPECT_FALSE(p.isAllowed(QString()));
    EXPECT_TRUE(p.isAllowed(QStringLiteral("com.apple.dock")));
    EXPECT_FALSE(p.isAllowed(QStringLiteral("sorvanel"))); // no own identity given
    // The same id that was refused one step earlier passes once it is set as the own id, with the
    // allowed set still empty.
    p.selfBundleID = QStringLiteral("sorvanel");
    EXPECT_TRUE(p.isAllowed(QStringLiteral("sorvanel")));
}

TEST(AppPolicy, ConstantSetsKeepTheirEntries)
{
    // Only presence is checked, so adding an entry to a list keeps this test passing while
    // removing or respelling one of these breaks it.
    for (const char *id : {"com.apple.finder", "com.apple.dock", "com.apple.loginwindow", "com.apple.SecurityAgent",
                           "com.apple.ScreenSaver.Engine", "com.apple.systemuiserver", "com.apple.controlcenter",
                           "com.apple.notificationcenterui", "com.apple.UserNotificationCenter",
                           "com.apple.coreservices.uiagent", "com.apple.Spotlight", "com.apple.WindowManager"})
        EXPECT_TRUE(AppPolicy::systemExempt().contains(QString::fromUtf8(id))) << id;
    for (const char *id :
         {"com.apple.Terminal", "com.googlecode.iterm2", "dev.warp.Warp-Stable", "com.apple.ActivityMonitor",
          "com.apple.systempreferences", "com.apple.ScriptEditor2", "com.apple.Automator", "org.gnome.Terminal",
          "org.kde.konsole", "gnome-system-monitor", "org.gnome.Settings"})
        EXPECT_TRUE(AppPolicy::escapeHatches().contains(QString::fromUtf8(id))) << id;
    for (const char *id :
         {"org.mozilla.firefox", "company.thebrowser.Browser", "com.brave.Browser", "com.microsoft.edgemac",
          "com.operasoftware.Opera", "com.vivaldi.Vivaldi", "org.chromium.Chromium", "chromium-browser",
          "firefox_firefox", "opera", "org.gnome.Epiphany"})
        EXPECT_TRUE(unsupportedBrowsers().contains(QString::fromUtf8(id))) << id;
    // The browsers the extension reaches have their sites controlled.
    for (BrowserKind kind : browserKind::allCases())
        EXPECT_FALSE(unsupportedBrowsers().contains(browserKind::bundleID(kind)))
            << qPrintable(browserKind::bundleID(kind));
    // Nothing is both exempt and a way around the lock.
    for (const QString &id : AppPolicy::escapeHatches())
        EXPECT_FALSE(AppPolicy::systemExempt().contains(id)) << qPrintable(id);
}

TEST(AppPolicy, FileManagersPutTheCurrentDesktopFirst)
{
    // Letter case does not matter for the desktop's name: "XFCE" and "kde" both find their file
    // manager. In "ubuntu:GNOME" the names are separated by a colon, and the second one is enough
    // to choose.
    EXPECT_EQ(AppPolicy::fileManagers(QStringLiteral("XFCE")).first(), QStringLiteral("thunar"));
    EXPECT_EQ(AppPolicy::fileManagers(QStringLiteral("ubuntu:GNOME")).first(), QStringLiteral("org.gnome.Nautilus"));
    EXPECT_EQ(AppPolicy::fileManagers(QStringLiteral("kde")).first(), QStringLiteral("org.kde.dolphin"));
    // A desktop that is not recognised gets the same list as no desktop at all, so the caller has
    // candidates either way.
    const QStringList unknown = AppPolicy::fileManagers(QStringLiteral("openbox"));
    EXPECT_EQ(unknown, AppPolicy::fileManagers(QString()));
    // A set drops duplicates, so equal sizes mean that no file manager is listed twice.
    EXPECT_EQ(unknown.size(), QSet<QString>(unknown.begin(), unknown.end()).size());
    // Every fallback is exempt, so focusing it never counts as a blocked reach.
    for (const QString &id : unknown)
        EXPECT_TRUE(AppPolicy::systemExempt().contains(id)) << qPrintable(id);
}

TEST(BrowserKind, IdentitiesAndOrder)
{
    // Compares the whole list in order, so a kind that is added, removed or moved has to be
    // changed here too.
    ASSERT_EQ(browserKind::allCases(),
              (QList<BrowserKind>{BrowserKind::chrome, BrowserKind::chromium, BrowserKind::brave, BrowserKind::vivaldi,
                                  BrowserKind::edge, BrowserKind::firefox, BrowserKind::firefoxEsr}));
    EXPECT_EQ(browserKind::bundleID(BrowserKind::chrome), QStringLiteral("google-chrome"));
    EXPECT_EQ(browserKind::bundleID(BrowserKind::firefoxEsr), QStringLiteral("firefox-esr"));
    EXPECT_EQ(browserKind::displayName(BrowserKind::chrome), QStringLiteral("Chrome"));
    EXPECT_EQ(browserKind::displayName(BrowserKind::firefoxEsr), QStringLiteral("Firefox ESR"));
    // The lookups give an optional: an exact spelling yields the kind, while "Chromium" with a
    // capital yields nothing. Raw value and bundle id are not interchangeable, as Chrome is
    // "chrome" in one and "google-chrome" in the other.
    EXPECT_EQ(browserKind::fromBundleID(QStringLiteral("chromium")), BrowserKind::chromium);
    EXPECT_EQ(browserKind::fromBundleID(QStringLiteral("Chromium")), std::nullopt);
    EXPECT_EQ(browserKind::fromRawValue(QStringLiteral("chrome")), BrowserKind::chrome);
    EXPECT_EQ(browserKind::fromRawValue(QStringLiteral("Chrome")), std::nullopt);
}
