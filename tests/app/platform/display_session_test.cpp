#include "platform/linux/display_session.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *name;
    std::vector<std::pair<QString, QString>> environment;
    bool wayland;
    std::optional<QByteArray> platform;
};

} // namespace

TEST(DisplaySession, ChoosesXWaylandOnlyWhenTheUserLeftThePlatformOpen)
{
    const Case cases[] = {
        {"plain X11", {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, false, std::nullopt},
        {"no session variables", {{"DISPLAY", ":0"}}, false, std::nullopt},
        {"Wayland with XWayland",
         {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":1"}},
         true,
         "xcb"},
        {"session type in capitals", {{"XDG_SESSION_TYPE", "Wayland"}, {"DISPLAY", ":1"}}, true, "xcb"},
        {"only the Wayland socket", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":1"}}, true, "xcb"},
        {"user chose a platform",
         {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}, {"QT_QPA_PLATFORM", "wayland"}},
         true,
         std::nullopt},
        {"empty platform counts as unset",
         {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}, {"QT_QPA_PLATFORM", ""}},
         true,
         "xcb"},
        {"Wayland without XWayland",
         {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}},
         true,
         std::nullopt},
        {"tty", {{"XDG_SESSION_TYPE", "tty"}}, false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment;
        for (const auto &[key, value] : c.environment)
            environment.insert(key, value);
        const platform::DisplaySession session = platform::DisplaySession::of(environment);
        EXPECT_EQ(session.wayland, c.wayland);
        EXPECT_EQ(session.qtPlatform, c.platform);
    }
}

TEST(DisplaySession, NamesTheDefaultXAuthorityFileOnlyWhereTheEnvironmentNamesNone)
{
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
        EXPECT_EQ(platform::DisplaySession::of(environment).xAuthority, c.xAuthority);
    }
}
