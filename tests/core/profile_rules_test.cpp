/*
 * Table-driven checks of the rules that edit a profile's domain and app lists, derive browsers and
 * warnings from the apps, and decide whether a desktop entry is shown. Each table row begins with
 * a description that is streamed into the failure message, so a failing row can be told from its
 * neighbours. The list tests compare whole lists, which makes order and duplicates count as much
 * as membership. Most of the tables also hold rows that differ only in letter case, because
 * identifiers and desktop names are matched exactly.
 */
#include "core/allowed_app.h"
#include "core/desktop_entry.h"
#include "core/profile_rules.h"

#include <gtest/gtest.h>

namespace {

using Warning = ProfileRules::AppWarning;
using Kind = ProfileRules::WarningKind;

// The name defaults to "App" so that tests which only care about identifiers can leave it out and
// still compare whole AllowedApp values.
AllowedApp app(const char *id, const char *name = "App")
{
    return {QString::fromUtf8(id), QString::fromUtf8(name)};
}

// One call of addDomain: the list before, the typed text, and the expected result. There is no
// column for the added flag, because the loop derives it from before and after. The remaining text
// is empty after a success or a duplicate, and the untouched input after a rejection.
struct DomainCase {
    const char *what;
    QStringList before;
    QString typed;
    QStringList after;
    QString remaining;
    bool invalid;
};

TEST(ProfileRules, AddingDomains)
{
    const QStringList one{QStringLiteral("example.com")};
    const QString spaces = QStringLiteral("   ");
    const DomainCase cases[] = {
        {"plain domain", {}, "example.com", one, "", false},
        {"appended at the end", {"zeta.org"}, "alpha.org", {"zeta.org", "alpha.org"}, "", false},
        {"scheme, www, port, path, query, case and spaces go",
         {},
         "  HTTPS://WWW.Example.COM:8080/a/b?q=1#top \n",
         one,
         "",
         false},
        {"any scheme once :// is there", {}, "ftp://files.example.org/pub", {"files.example.org"}, "", false},
        {"one www goes", {}, "www.www.example.com", {"www.example.com"}, "", false},
        {"single label", {}, "localhost", {}, "localhost", true},
        {"www and a single label", {}, "www.example", {}, "www.example", true},
        {":// further on means no scheme is put in front",
         {},
         "example.com?next=https://a.b",
         {},
         "example.com?next=https://a.b",
         true},
        {"empty field", {}, "", {}, "", false},
        {"only spaces", {}, spaces, {}, spaces, true},
        {"already listed in other case", one, "EXAMPLE.com", one, "", false},
        {"already listed behind www", one, "https://www.example.com/x", one, "", false},
        {"a subdomain is its own entry", one, "mail.example.com", {"example.com", "mail.example.com"}, "", false},
    };
    for (const DomainCase &c : cases) {
        const ProfileRules::DomainAddition r = ProfileRules::addDomain(c.before, c.typed);
        EXPECT_EQ(r.domains, c.after) << c.what;
        // A duplicate leaves the list as it was, so added must be false there although invalid is
        // false too. The two flags together tell "already listed" apart from "not a domain".
        EXPECT_EQ(r.added, c.after != c.before) << c.what;
        EXPECT_EQ(r.remainingText, c.remaining) << c.what;
        EXPECT_EQ(r.invalid, c.invalid) << c.what;
    }
}

TEST(ProfileRules, AStoredEntryIsComparedAsItStands)
{
    // An entry stored in another form is not normalised for the comparison.
    const ProfileRules::DomainAddition r =
        ProfileRules::addDomain({QStringLiteral("Example.com")}, QStringLiteral("example.com"));
    // The typed text equals its normalised form, but the stored "Example.com" differs from it in
    // one capital, so no duplicate is found and both entries end up in the list.
    EXPECT_TRUE(r.added);
    EXPECT_EQ(r.domains, (QStringList{"Example.com", "example.com"}));
}

TEST(ProfileRules, RemovingDomainsTakesEveryEqualEntry)
{
    // The same visible name in two encodings: here é is one code point, below it is a plain e
    // followed by the combining accent U+0301.
    const QString composed = QStringLiteral("caf\u00e9.example");
    const QString decomposed = QStringLiteral("cafe\u0301.example");
    const QStringList list{"a.com", "b.com", "a.com", "A.com", decomposed};
    EXPECT_EQ(ProfileRules::removeDomain(list, QStringLiteral("a.com")), (QStringList{"b.com", "A.com", decomposed}));
    // The composed spelling must take out the decomposed entry, so equality here means canonical
    // equivalence and not identical code units. Letter case still counts: "A.com" survives the
    // removal of "a.com" above.
    EXPECT_EQ(ProfileRules::removeDomain(list, composed), (QStringList{"a.com", "b.com", "a.com", "A.com"}));
    EXPECT_EQ(ProfileRules::removeDomain(list, QStringLiteral("gone.com")), list);
}

TEST(ProfileRules, RemovingAppsTakesEveryEntryOfTheIdentifier)
{
    // Only the identifier decides. The second "a" goes despite its other name, while "A" is a
    // different identifier and stays.
    const QList<AllowedApp> list{app("a"), app("b"), app("a", "Other name"), app("A")};
    EXPECT_EQ(ProfileRules::removeApp(list, QStringLiteral("a")), (QList<AllowedApp>{app("b"), app("A")}));
    EXPECT_EQ(ProfileRules::removeApp(list, QStringLiteral("gone")), list);
}

TEST(ProfileRules, AllowedBrowsersKeepTheirOwnOrder)
{
    const AllowedApp chromium = app("chromium", "Chromium");
    const AllowedApp firefox = app("firefox-esr", "Firefox ESR");
    // The result has a fixed order, Chromium before Firefox ESR, whatever the order of the apps,
    // and names a browser once even if its app is listed twice. An identifier that differs in case
    // gives no browser.
    const struct {
        const char *what;
        QList<AllowedApp> apps;
        QList<BrowserKind> browsers;
    } cases[] = {
        {"none", {}, {}},
        {"other apps only", {app("org.gnome.TextEditor"), app("org.gnome.Epiphany"), app("com.google.Chrome")}, {}},
        {"Firefox before Chromium", {firefox, app("x"), chromium}, {BrowserKind::chromium, BrowserKind::firefoxEsr}},
        {"Chromium twice", {chromium, chromium}, {BrowserKind::chromium}},
        {"letter case counts", {app("Chromium"), app("Firefox-ESR")}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProfileRules::allowedBrowsers(c.apps), c.browsers) << c.what;
}

TEST(ProfileRules, WarningsFollowTheAppsInOrder)
{
    // Unlike the browser list, warnings keep the order of the apps and are not merged: two equal
    // terminals give two warnings. The name is passed on untouched, so " A & B " keeps its outer
    // spaces and its ampersand.
    const struct {
        const char *what;
        QList<AllowedApp> apps;
        QList<Warning> warnings;
    } cases[] = {
        {"none", {}, {}},
        {"ordinary apps", {app("org.gnome.TextEditor", "Text Editor"), app("libreoffice-writer", "Writer")}, {}},
        {"a terminal", {app("org.gnome.Terminal", "Terminal")}, {{Kind::escapeHatch, "Terminal"}}},
        {"a browser, then a task manager",
         {app("org.gnome.Epiphany", "Web"), app("org.gnome.SystemMonitor", "System Monitor")},
         {{Kind::unsupportedBrowser, "Web"}, {Kind::escapeHatch, "System Monitor"}}},
        {"the same terminal twice",
         {app("xterm", "XTerm"), app("xterm", "XTerm")},
         {{Kind::escapeHatch, "XTerm"}, {Kind::escapeHatch, "XTerm"}}},
        // The browsers the extension reaches are no warning; those in a sandbox are.
        {"the reachable browsers",
         {app("chromium", "Chromium"), app("firefox-esr", "Firefox ESR"), app("firefox", "Firefox")},
         {}},
        {"sandboxed browsers",
         {app("org.chromium.Chromium", "Chromium"), app("firefox_firefox", "Firefox")},
         {{Kind::unsupportedBrowser, "Chromium"}, {Kind::unsupportedBrowser, "Firefox"}}},
        {"letter case counts", {app("Epiphany", "Web"), app("com.google.chrome", "Chrome")}, {}},
        {"the name is kept as stored", {app("epiphany", " A & B ")}, {{Kind::unsupportedBrowser, " A & B "}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProfileRules::appWarnings(c.apps), c.warnings) << c.what;
}

TEST(DesktopEntryShowIn, FollowsTheCurrentDesktops)
{
    // An empty "only" list sets no limit, but a filled one needs a match, so an unknown current
    // desktop hides the entry. The current value may hold several names separated by colons:
    // "ubuntu:GNOME" is shown for "GNOME" because its second part matches.
    const struct {
        const char *what;
        QStringList only;
        QStringList notIn;
        QString current;
        bool shown;
    } cases[] = {
        {"no lists", {}, {}, "XFCE", true},
        {"no lists, no desktop", {}, {}, "", true},
        {"only here", {"GNOME", "XFCE"}, {}, "XFCE", true},
        {"only elsewhere", {"GNOME"}, {}, "XFCE", false},
        {"only somewhere, no desktop known", {"GNOME"}, {}, "", false},
        {"one of several current desktops", {"GNOME"}, {}, "ubuntu:GNOME", true},
        {"not here", {}, {"XFCE"}, "XFCE", false},
        {"not elsewhere", {}, {"KDE"}, "XFCE", true},
        {"names are exact", {"gnome"}, {}, "GNOME", false},
    };
    for (const auto &c : cases) {
        DesktopEntry e;
        e.onlyShowIn = c.only;
        e.notShowIn = c.notIn;
        EXPECT_EQ(desktopEntry::isShownIn(e, c.current), c.shown) << c.what;
    }
}

TEST(DesktopEntryShowIn, ListsAreRead)
{
    // The semicolon after "Unity" ends the list without adding an empty third item, and "KDE" is
    // read although no semicolon follows it.
    const std::optional<DesktopEntry> e = desktopEntry::parse(
        QStringLiteral("[Desktop Entry]\nType=Application\nName=A\nOnlyShowIn=GNOME;Unity;\nNotShowIn=KDE\n"),
        QStringLiteral("a"), QStringLiteral("/x/a.desktop"));
    // This has to stop the test, because the lines below dereference the optional.
    ASSERT_TRUE(e);
    EXPECT_EQ(e->onlyShowIn, (QStringList{"GNOME", "Unity"}));
    EXPECT_EQ(e->notShowIn, (QStringList{"KDE"}));
}

} // namespace
