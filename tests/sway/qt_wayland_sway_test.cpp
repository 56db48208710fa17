// The real program on a headless sway when the user's profile asks Qt for its Wayland
// platform (QT_QPA_PLATFORM=wayland): with XWayland the program's own windows still go
// through it and the log says the user's value was overridden; without XWayland the program
// runs on Qt's Wayland platform and says under Start what sessions lack there. Either way a
// session it takes up hides the blocked window and meets a reach for it with a shield that
// holds the keyboard, and the program stays up: no crash, no relaunch.
#include "tests/e2e/qt_wayland_asked.h"
#include "tests/sway/sway_program_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace e2e;

const QString kDraftApp = QStringLiteral("org.example.Writer");
const QString kChatApp = QStringLiteral("org.example.Chatter");
const QString kScratchpad = QStringLiteral("__i3_scratch");

using QtWaylandSway = QtWaylandAsked<swaytest::SwayProgramFixture>;

TEST_P(QtWaylandSway, RunsAndTakesASessionUp)
{
    ASSERT_TRUE(startApp(kDraftApp, QStringLiteral("Draft")));
    ASSERT_TRUE(startApp(kChatApp, QStringLiteral("Chat")));

    const qint64 plain = launchWithoutASession();
    EXPECT_EQ(shellOf(plain), xwayland() ? QStringLiteral("xwayland") : QStringLiteral("xdg_shell"));
    stop(plain);

    const qint64 first = launchWithASessionAllowing(kDraftApp);
    EXPECT_TRUE(eventually([&] { return placeOf(QStringLiteral("Chat")) == kScratchpad; }, 15000))
        << "the blocked window stayed\n"
        << context();
    EXPECT_EQ(placeOf(QStringLiteral("Draft")), QStringLiteral("1")) << "an allowed window was hidden";

    // Past the start's grace, the user reaches for the blocked window: a shield that holds
    // the keyboard, on either platform (the compositor's backend keeps it so).
    const Instant resumed = SystemClock::instance().now();
    eventually([&] { return SystemClock::instance().now() - resumed > 3.5; }, 10000);
    sway->ask({QStringLiteral("[title=\"^Chat$\"] focus")});
    EXPECT_TRUE(eventually([&] { return find(named(QStringLiteral("shield"))).has_value(); }, 15000)) << context();
    EXPECT_TRUE(eventually([&] { return focusedPid() == first; }, 15000)) << "the keyboard is not the shield's";

    staysUp(first);
}

INSTANTIATE_TEST_SUITE_P(QtWaylandAsked, QtWaylandSway, waylandDesktops(), waylandDesktopName);

} // namespace
