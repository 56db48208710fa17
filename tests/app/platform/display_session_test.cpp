/*
 * Feeds made-up sets of environment variables to platform::DisplaySession::of and compares the
 * session it works out with a table of expected answers. The first test covers whether the session
 * is Wayland, which Qt platform is to be forced and which value of the user's that replaces. The
 * second covers the X authority file. Both fill a new QProcessEnvironment from each row, so the
 * variables of the machine running the tests play no part.
 */
#include "platform/linux/display_session.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *name;
    // A variable left out of the list is unset, which is not the same as one listed with an empty
    // value; some rows depend on the difference.
    std::vector<std::pair<QString, QString>> environment;
    bool wayland;
    // No value means that Qt's own choice, or the user's, is left alone. In these rows it has a
    // value exactly where `wayland` is true.
    std::optional<QByteArray> platform;
    // The user's value the program replaces, which its log names.
    std::optional<QByteArray> overridden;
};

} // namespace

TEST(DisplaySession, GoesThroughXWaylandWhereAnXDisplayExistsAndElseOnQtsWayland)
{
    // In a Wayland session a non-empty DISPLAY decides for "xcb", and otherwise "wayland" is
    // taken. A replaced value is told only if it was not empty and differs as a whole:
    // "wayland;xcb" gives way to "xcb" and is named, while "xcb" itself is not.
    const Case cases[] = {
        {"plain X11", {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, false, std::nullopt, std::nullopt},
        {"X11 keeps the user's platform",
         {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "offscreen"}},
         false,
         std::nullopt,
         std::nullopt},
        {"no session variables", {{"DISPLAY", ":0"}}, false, std::nullopt, std::nullopt},
        {"Wayland with XWayland",
         {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":1"}},
         true,
         "xcb",
         std::nullopt},
        {"session type in capitals", {{"XDG_SESSION_TYPE", "Wayland"}, {"DISPLAY", ":1"}}, true, "xcb", std::nullopt},
        {"only the Wayland socket", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":1"}}, true, "xcb", std::nullopt},
        {"the user's wayland is overridden where XWayland runs",
         {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}, {"QT_QPA_PLATFORM", "wayland"}},
         true,
         "xcb",
         "wayland"},
        {"a list of platforms is overridden too",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":1"}, {"QT_QPA_PLATFORM", "wayland;xcb"}},
         true,
         "xcb",
         "wayland;xcb"},
        {"the user's xcb is no override",
         {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}, {"QT_QPA_PLATFORM", "xcb"}},
         true,
         "xcb",
         std::nullopt},
        {"empty platform counts as unset",
         {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}, {"QT_QPA_PLATFORM", ""}},
         true,
         "xcb",
         std::nullopt},
        {"Wayland without XWayland: Qt's Wayland",
         {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}},
         true,
         "wayland",
         std::nullopt},
        {"without XWayland the user's wayland stands",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "wayland"}},
         true,
         "wayland",
         std::nullopt},
        {"without XWayland the user's xcb has nothing to open",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}},
         true,
         "wayland",
         "xcb"},
        {"tty", {{"XDG_SESSION_TYPE", "tty"}}, false, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts empty for each row, so a QT_QPA_PLATFORM set by one row cannot reach the next.
        QProcessEnvironment environment;
        for (const auto &[key, value] : c.environment)
            environment.insert(key, value);
        const platform::DisplaySession session = platform::DisplaySession::of(environment);
        EXPECT_EQ(session.wayland, c.wayland);
        EXPECT_EQ(session.qtPlatform, c.platform);
        EXPECT_EQ(session.overriddenPlatform, c.overridden);
    }
}

TEST(DisplaySession, NamesTheDefaultXAuthorityFileOnlyWhereTheEnvironmentNamesNone)
{
    // The path is HOME with "/.Xauthority" added and not tidied, so "/home/sara/" gives two
    // slashes; only the root folder "/" is joined without doubling. XAUTHORITY being present is
    // enough for no value, even when it is empty.
    const struct {
        const char *name;
        std::vector<std::pair<QString, QString>> environment;
        std::optional<QByteArray> xAuthority;
    } cases[] = {
        {"no name: the home folder's file", {{"HOME", "/home/sara"}, {"DISPLAY", ":0"}}, "/home/sara/.Xauthority"},
        {"home is the root folder", {{"HOME", "/"}}, "/.Xauthority"},
        {"a home with a trailing slash keeps it", {{"HOME", "/home/sara/"}}, "/home/sara//.Xauthority"},
        {"a non-ASCII home",
         {{"HOME", QStringLiteral("/home/سارا")}},
         QStringLiteral("/home/سارا/.Xauthority").toUtf8()},
        {"the desktop named one", {{"HOME", "/home/sara"}, {"XAUTHORITY", "/run/user/1000/xauth_X"}}, std::nullopt},
        {"an empty name stays empty", {{"HOME", "/home/sara"}, {"XAUTHORITY", ""}}, std::nullopt},
        {"no home, no name", {{"DISPLAY", ":0"}}, std::nullopt},
        {"empty home", {{"HOME", ""}}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment;
        for (const auto &[key, value] : c.environment)
            environment.insert(key, value);
        // An optional without a value differs from one holding an empty path, so an empty answer
        // would fail the rows that expect none.
        EXPECT_EQ(platform::DisplaySession::of(environment).xAuthority, c.xAuthority);
    }
}
