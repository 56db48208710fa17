// A session through the real program on a headless phoc, a wlroots compositor with no IPC of
// its own that keeps a window in sight when asked to minimise it: the program's own windows
// on its XWayland, the blocked application a native Wayland one. The blocked window stays in
// sight and the log says so once; a reach for it from a task list brings a shield that holds
// the keyboard and counts one attempt; the plan ends recorded with it, its summary on the
// shield in front until the user is done with it, and then the keyboard is the user's again.
#include "app/ui/app_strings.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "tests/e2e/e2e_support.h"
#include "tests/phoc/phoc_server.h"
#include "tests/wlroots/journey_fixture.h"
#include "tests/wlroots/session_ahead.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <iostream>

namespace {

using namespace e2e;
using phoctest::PhocServer;

const QString kWriterID = QStringLiteral("org.example.Writer");
const QString kChatterID = QStringLiteral("org.example.Chatter");

using JourneyPhoc = wltest::CompositorJourney<PhocServer>;

TEST_F(JourneyPhoc, ASessionOnACompositorWithoutIpc)
{
    const AppStrings &en = AppStrings::forLanguage(AppLanguage::english);
    ASSERT_TRUE(startApp(kWriterID, QStringLiteral("Draft")));
    QProcess *chatter = startApp(kChatterID, QStringLiteral("Chat"));
    ASSERT_TRUE(chatter);

    // A session saved ahead, taken up at the start, that allows only the writer: one round of
    // work long enough for the steps below.
    const std::optional<ActiveSession> saved = wltest::saveSessionAhead(dataDir, kWriterID, 30);
    ASSERT_TRUE(saved);
    const ActiveSession session = *saved;
    launch();
    ASSERT_TRUE(eventually([&] { return lockIsHeld(lockPath); }, 15000)) << context();

    // The compositor keeps the blocked window in sight, and the log says so once.
    const QString kept = QStringLiteral("kept in sight org.example.Chatter: the window manager would not minimise it");
    ASSERT_TRUE(eventually([&] { return log().contains(kept); }, 15000)) << context();
    // The session was taken up before its first hide.
    const Instant resumedBy = SystemClock::instance().now();
    EXPECT_EQ(log().count(kept), 1);
    EXPECT_FALSE(probe->has(QStringLiteral("Chat"), QStringLiteral("minimized")));
    EXPECT_EQ(savedSession().value_or(session).attempts, 0) << "a window kept in sight was counted as a reach";

    // Past the grace, the user reaches for the blocked window from a task list: the shield,
    // with the keyboard, and one attempt.
    reachIsShieldedAndCounted(resumedBy);
    if (HasFatalFailure())
        return;
    // What the user types reaches the shield's thought field, not the window. The first keys
    // after the keyboard comes back into XWayland can be lost on the way (they reach neither):
    // one letter at a time, each again until the field shows it, and the losses are told.
    const Match field = both(ofClass(QStringLiteral("AppTextField")), inWindow(QStringLiteral("ShieldWindow")));
    QString expected;
    int lost = 0;
    for (const QChar c : QStringLiteral("xyz")) {
        expected += c;
        bool shown = false;
        for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
            ASSERT_TRUE(compositor.type(QString(c)));
            shown = eventually([&] { return find(both(field, text(expected))).has_value(); }, 1500);
            lost += shown ? 0 : 1;
        }
        ASSERT_TRUE(shown) << "the shield's field never showed \"" << expected.toStdString() << "\"\n" << context();
    }
    std::cout << "keys lost on their way to the shield: " << lost << '\n';
    EXPECT_FALSE(chatter->readAllStandardOutput().contains("typed")) << "the blocked window got the keys";

    // The end of the plan: recorded with its one attempt, and the summary on the shield, which
    // keeps the keyboard: the main window waits for the shield to go (shown again now, phoc
    // would put it in front of the summary and give it the keyboard).
    ASSERT_TRUE(waitFor(text(en.done), 120000).has_value()) << context();
    ASSERT_TRUE(
        eventually([&] { return log().contains(QStringLiteral("session ended outcome=completed attempts=1")); }, 15000))
        << context();
    EXPECT_FALSE(log().contains(QStringLiteral("activation regular"))) << context();
    EXPECT_TRUE(eventually([&] { return probe->activeTitle().startsWith(QLatin1String("sorvanel-shield")); }, 10000))
        << qPrintable(probe->story());
    click(text(en.done));
    EXPECT_TRUE(waitGone(named(QStringLiteral("shield")), 10000)) << qPrintable(probe->story()) << context();
    EXPECT_TRUE(eventually([&] { return log().contains(QStringLiteral("activation regular")); }, 10000)) << context();
    // Nothing of the session holds the keyboard any more: the window the user brings forward
    // gets it.
    probe->order(QStringLiteral("activate"), QStringLiteral("Chat"));
    EXPECT_TRUE(eventually([&] { return probe->activeTitle() == QStringLiteral("Chat"); }, 15000))
        << qPrintable(probe->story()) << context();
    EXPECT_TRUE(probe->states(QStringLiteral("Chat")).has_value()) << "the blocked window is gone";
}

} // namespace
