// A session through the real program on a headless sway: the program's own windows on sway's
// XWayland, the blocked application a native Wayland one. The blocked window is hidden at the
// start, a reach for it after the grace brings a shield that holds the keyboard and counts one
// attempt, a window the application maps by itself is hidden and not counted, the hot key's
// command opens the quick-thought panel, the program killed comes back through its guard with
// the window still hidden, and at the end the window is back.
#include "app/ui/app_strings.h"
#include "core/active_session.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "core/data_files.h"
#include "core/json_store.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/program_fixture.h"
#include "tests/sway/sway_program_fixture.h"
#include "tests/wlroots/session_ahead.h"

#include <QElapsedTimer>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>

namespace {

using namespace e2e;

const QString kWriterID = QStringLiteral("org.example.Writer");
const QString kChatterID = QStringLiteral("org.example.Chatter");

class JourneySway : public swaytest::SwayProgramFixture {
protected:
    // A Wayland session whose X display is sway's XWayland.
    void SetUp() override { startDesktop(true); }

    std::optional<ActiveSession> savedSession() const
    {
        return JSONStore(dataDir).load<ActiveSession>(dataFile::activeSession());
    }
    bool shieldShown() const { return find(named(QStringLiteral("shield"))).has_value(); }
    double since(Instant t) const { return SystemClock::instance().now() - t; }
};

TEST_F(JourneySway, ASessionOnSway)
{
    const AppStrings &en = AppStrings::forLanguage(AppLanguage::english);
    ASSERT_TRUE(startApp(kWriterID, QStringLiteral("Draft")));
    QProcess *chatter = startApp(kChatterID, QStringLiteral("Chat"));
    ASSERT_TRUE(chatter);

    // A session saved ahead, taken up at the start, that allows only the writer: one round of
    // work long enough for the steps below, however slow the machine.
    const std::optional<ActiveSession> saved = wltest::saveSessionAhead(dataDir, kWriterID, 60);
    ASSERT_TRUE(saved);
    const ActiveSession session = *saved;
    const qint64 first = launch();
    ASSERT_TRUE(eventually([&] { return lockIsHeld(lockPath); }, 15000)) << context();
    QElapsedTimer sinceStart;
    sinceStart.start();
    ASSERT_TRUE(eventually([&] { return placeOf(QStringLiteral("Chat")) == QStringLiteral("__i3_scratch"); }, 15000))
        << "the blocked window stayed\n"
        << context() << sway->ask({QStringLiteral("-t"), QStringLiteral("get_tree")}).toStdString();
    std::cout << "blocked window hidden " << sinceStart.elapsed() << " ms after the program took the session up\n";
    EXPECT_EQ(placeOf(QStringLiteral("Draft")), QStringLiteral("1")) << "an allowed window was hidden";
    const Instant resumedBy = SystemClock::instance().now();

    // The hot key's command, as bound in sway's config: the running program opens the panel.
    QProcess thought;
    thought.setProcessEnvironment(environment());
    thought.start(kProgram, {QStringLiteral("--thought")});
    EXPECT_TRUE(thought.waitForFinished(15000));
    ASSERT_TRUE(waitFor(named(QStringLiteral("quickThoughtView")), 15000).has_value()) << context();
    key(QStringLiteral("Escape"));
    EXPECT_TRUE(waitGone(named(QStringLiteral("quickThoughtView")), 10000)) << context();

    // Past the grace, the application maps a window by itself: hidden, and no attempt.
    eventually([&] { return since(resumedBy) > 3.5; }, 10000);
    chatter->write("window Chat 2\n");
    EXPECT_TRUE(eventually([&] { return placeOf(QStringLiteral("Chat 2")) == QStringLiteral("__i3_scratch"); }, 15000))
        << context();
    QTest::qWait(1000);
    EXPECT_FALSE(shieldShown()) << context();
    EXPECT_EQ(savedSession().value_or(session).attempts, 0);

    // The user reaches for the blocked window: the shield, with the keyboard, and one attempt.
    sway->ask({QStringLiteral("[title=\"^Chat$\"] focus")});
    ASSERT_TRUE(eventually([&] { return shieldShown(); }, 15000)) << context();
    EXPECT_TRUE(eventually([&] { return savedSession() && savedSession()->attempts == 1; }, 10000)) << context();
    EXPECT_TRUE(eventually([&] { return focusedPid() == programPid(); }, 15000))
        << "the keyboard is with " << focusedPid() << ", not the program " << programPid();
    sway->type(QStringLiteral("xyz"));
    QTest::qWait(500);
    EXPECT_FALSE(chatter->readAllStandardOutput().contains("typed")) << "the blocked window got the keys";

    // Killed with the shield up: the guard brings the program back, the session goes on and
    // the window stays hidden.
    ASSERT_EQ(::kill(pid_t(first), SIGKILL), 0);
    ASSERT_TRUE(eventually([&] { return !processAlive(first); }, 5000));
    ASSERT_TRUE(eventually([&] { return programPid(true) != 0; }, 20000)) << context();
    EXPECT_TRUE(eventually([&] { return placeOf(QStringLiteral("Chat")) == QStringLiteral("__i3_scratch"); }, 15000))
        << context();
    EXPECT_EQ(placeOf(QStringLiteral("Chat 2")), QStringLiteral("__i3_scratch"));
    EXPECT_EQ(savedSession().value_or(session).attempts, 1);

    // The end of the plan: every hidden window back on its workspace.
    ASSERT_TRUE(waitFor(text(en.done), 120000).has_value()) << context();
    click(text(en.done));
    EXPECT_TRUE(eventually([&] { return placeOf(QStringLiteral("Chat")) == QStringLiteral("1"); }, 15000))
        << "the hidden window stayed hidden after the session\n"
        << context();
    EXPECT_TRUE(eventually([&] { return placeOf(QStringLiteral("Chat 2")) == QStringLiteral("1"); }, 15000));
}

} // namespace
