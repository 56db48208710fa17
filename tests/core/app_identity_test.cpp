/*
 * Checks how the hints a window gives about itself become one app identity of id, name and desktop
 * file path. Each table row holds the hints and the identity they must lead to, and one
 * parameterised test runs every row against the same small index. The first row sets hints that
 * disagree against each other. Later rows leave hints empty or unmatched, so the result has to
 * come from a weaker source, down to the bare class, the instance and an empty identity.
 */
#include "core/app_identity.h"
#include "core/desktop_entry_index.h"
#include "core/window_identity_hints.h"

#include <gtest/gtest.h>

namespace {

// The path is derived from the id, so the paths in the table can be worked out by hand: "gimp"
// gives /apps/gimp.desktop. Without a class the entry has to be found by some other route than its
// startup class.
DesktopEntry entry(const char *id, const char *name, const char *wmClass = "")
{
    DesktopEntry e;
    e.id = QString::fromUtf8(id);
    e.name = QString::fromUtf8(name);
    e.path = QStringLiteral("/apps/%1.desktop").arg(e.id);
    e.startupWMClass = QString::fromUtf8(wmClass);
    return e;
}

DesktopEntryIndex fixtureIndex()
{
    DesktopEntryIndex index;
    index.add(entry("org.gnome.Terminal", "Terminal"));
    index.add(entry("firefox-esr", "Firefox ESR", "firefox-esr"));
    // The id differs from the class, so a window of class XTerm reaches this entry through the
    // startup class and not through its file name.
    index.add(entry("debian-xterm", "XTerm", "XTerm"));
    index.add(entry("gimp", "GNU Image Manipulation Program"));
    index.add(entry("org.kde.konsole", "Konsole"));
    // The second argument is the entry's program. The Electron row shares no id or class with this
    // entry, so only the program's path can lead to it.
    index.add(entry("code", "Code Editor"), QStringLiteral("/usr/share/code/code"));
    return index;
}

struct IdentityCase {
    const char *label;
    // Filled by position in the rows: GTK id, KDE desktop file, instance, class, executable.
    // Swapping two of them in a row still compiles, since they are all written as strings.
    WindowIdentityHints hints;
    AppIdentity expected;
};

class Identify : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(Identify, FollowsTheOrderOfHints)
{
    const IdentityCase &c = GetParam();
    // A fresh index is built for each case, and the label tells which row failed.
    EXPECT_EQ(appIdentity::identify(c.hints, fixtureIndex()), c.expected) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Identify,
    ::testing::Values(IdentityCase{"gtk id beats everything",
                                   {"org.gnome.Terminal", "org.kde.konsole", "gnome-terminal-server", "Gnome-terminal",
                                    "/usr/share/code/code"},
                                   {"org.gnome.Terminal", "Terminal", "/apps/org.gnome.Terminal.desktop"}},
                      IdentityCase{"gtk id without an entry is still the id",
                                   {"org.example.Tool", "", "tool", "Tool", ""},
                                   {"org.example.Tool", "Tool", ""}},
                      IdentityCase{"kde desktop file with suffix",
                                   {"", "org.kde.konsole.desktop", "konsole", "konsole", ""},
                                   {"org.kde.konsole", "Konsole", "/apps/org.kde.konsole.desktop"}},
                      IdentityCase{"kde desktop file given as a path",
                                   {"", "/usr/share/applications/org.kde.konsole.desktop", "", "", ""},
                                   {"org.kde.konsole", "Konsole", "/apps/org.kde.konsole.desktop"}},
                      IdentityCase{"unsafe claimed id is ignored",
                                   {"../../etc/passwd", "", "xterm", "XTerm", ""},
                                   {"debian-xterm", "XTerm", "/apps/debian-xterm.desktop"}},
                      IdentityCase{"StartupWMClass matches the class",
                                   {"", "", "Navigator", "firefox-esr", ""},
                                   {"firefox-esr", "Firefox ESR", "/apps/firefox-esr.desktop"}},
                      IdentityCase{"file name matches the class ignoring case",
                                   {"", "", "gimp-2.10", "Gimp", ""},
                                   {"gimp", "GNU Image Manipulation Program", "/apps/gimp.desktop"}},
                      IdentityCase{"executable matches an entry's program",
                                   {"", "", "electron", "Electron", "/usr/share/code/code"},
                                   {"code", "Code Editor", "/apps/code.desktop"}},
                      IdentityCase{"nothing matches: the class itself",
                                   {"", "", "mytool", "MyTool", "/usr/bin/mytool"},
                                   {"MyTool", "MyTool", ""}},
                      IdentityCase{"only the instance", {"", "", "solo", "", ""}, {"solo", "solo", ""}},
                      IdentityCase{"no hints at all", {}, {"", "", ""}}),
    [](const auto &info) {
        // Test names may hold only letters, digits and underscores, so "only the instance" becomes
        // "only_the_instance". Two labels that differ only in punctuation would give the same
        // name, which the framework refuses.
        std::string s = info.param.label;
        // The cast below matters because isalnum is undefined for negative values, which a plain
        // char can hold.
        for (char &ch : s)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return s;
    });

} // namespace
