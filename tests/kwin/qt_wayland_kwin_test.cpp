// The real program on a headless KWin when the user's profile asks Qt for its Wayland
// platform (QT_QPA_PLATFORM=wayland): with KWin's X server the program's own windows still
// go through it and the log says the user's value was overridden; without one the program
// runs on Qt's Wayland platform and says under Start what sessions lack there. Either way a
// session it takes up hides the blocked application through KWin and meets a reach for it
// with a shield in front, and the program stays up: no crash, no relaunch.
#include "tests/e2e/qt_wayland_asked.h"
#include "tests/kwin/kwin_program_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace e2e;

const QString kDraftApp = QStringLiteral("org.example.Writer");
const QString kChatApp = QStringLiteral("org.example.Chatter");

using QtWaylandKWin = QtWaylandAsked<kwintest::KWinProgramFixture>;

TEST_P(QtWaylandKWin, RunsAndTakesASessionUp)
{
    ASSERT_TRUE(startApp(allowed, kDraftApp, QStringLiteral("Draft")));
    ASSERT_TRUE(startApp(blocked, kChatApp, QStringLiteral("Chat")));

    stop(launchWithoutASession());

    const qint64 first = launchWithASessionAllowing(kDraftApp);
    EXPECT_TRUE(eventually([&] { return hidden(kChatApp) == true; }, 15000)) << "the blocked app stayed\n" << context();
    EXPECT_EQ(hidden(kDraftApp), false) << "the allowed app was hidden";

    // Past the start's grace, the blocked app asked for from the task list: a shield, in front.
    const Instant resumed = SystemClock::instance().now();
    eventually([&] { return SystemClock::instance().now() - resumed > 4.5; }, 10000);
    ASSERT_TRUE(observer->activate(observer->runningApplications(kChatApp).first()));
    EXPECT_TRUE(eventually([&] { return find(named(QStringLiteral("shield"))).has_value(); }, 15000)) << context();
    EXPECT_TRUE(eventually([&] { return inFront(first); }, 10000)) << "the shield is not the active window";
    EXPECT_TRUE(eventually([&] { return heldFullScreenAbove(first, QStringLiteral("sorvanel-shield")); }, 10000))
        << "KWin's script does not hold the shield";

    // Brought forward again, the blocked app gives the keyboard back to the shield: KWin's
    // script holds the program's shield on either platform.
    QList<qint64> fronts;
    QObject::connect(observer.get(), &platform::Workspace::applicationActivated, observer.get(),
                     [&](const platform::RunningApp &app) { fronts.append(app.pid); });
    ASSERT_TRUE(observer->activate(observer->runningApplications(kChatApp).first()));
    ASSERT_TRUE(eventually(
        [&] { return std::any_of(fronts.cbegin(), fronts.cend(), [&](qint64 p) { return p != first; }); }, 10000));
    EXPECT_TRUE(eventually([&] { return inFront(first); }, 10000)) << "the shield did not take the keyboard back";

    staysUp(first);
}

INSTANTIATE_TEST_SUITE_P(QtWaylandAsked, QtWaylandKWin, waylandDesktops(), waylandDesktopName);

} // namespace
