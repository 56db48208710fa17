// A session of the real program on a headless KDE Plasma compositor (KWin on Wayland, its
// X server for the program's own windows) with native Wayland applications: the blocked one
// hidden at the start, a reach for it met by a shield that takes the keyboard and counts one
// attempt, a window it maps by itself hidden and not counted, the program killed and brought
// back by its guard with the window still hidden, and everything back at the end.
#include "app/ui/app_strings.h"
#include "core/active_session.h"
#include "core/app_language.h"
#include "core/app_settings.h"
#include "core/clock.h"
#include "core/data_files.h"
#include "core/json_store.h"
#include "core/profile.h"
#include "core/segment.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/program_fixture.h"
#include "tests/kwin/kwin_program_fixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <linux/input-event-codes.h>

namespace {

using namespace e2e;

const QString kAllowed = QStringLiteral("org.example.Writer");
const QString kBlocked = QStringLiteral("org.example.Chatter");

class JourneyKWin : public kwintest::KWinProgramFixture {
protected:
    void SetUp() override { startDesktop(true); }

    int attempts() const
    {
        return int(log().count(QRegularExpression(QStringLiteral("(^|\\n)[^\\n]*attempt \\d+ target="))));
    }
    bool shieldShown() const { return find(named(QStringLiteral("shield"))).has_value(); }
    // English texts and a plain screen: no quote backdrop, no floating timer.
    bool saveEnglishSettings() const
    {
        QDir().mkpath(dataDir);
        AppSettings settings;
        settings.language = AppLanguage::english;
        settings.showQuoteBackdrop = false;
        settings.showFloatingTimer = false;
        return JSONStore(dataDir).save(settings, dataFile::settings());
    }
    // What the user typed into the application's window so far, as it says when asked.
    static QString typedInto(QProcess &app)
    {
        app.write("text\n");
        QString said;
        eventually(
            [&] {
                while (app.canReadLine()) {
                    const QString line = QString::fromUtf8(app.readLine()).trimmed();
                    if (line.startsWith(QLatin1String("text ")) || line == QLatin1String("text"))
                        said = line.mid(5);
                }
                return !said.isNull();
            },
            10000);
        return said;
    }
    // The user brings the application's window forward and types a word into it.
    void typeNotes(QProcess &app, const QString &id)
    {
        ASSERT_TRUE(observer->activate(observer->runningApplications(id).first()));
        ASSERT_TRUE(eventually(
            [&] {
                const std::optional<platform::RunningApp> front = observer->frontmostApplication();
                return front && front->bundleID == id;
            },
            10000));
        ASSERT_TRUE(kwin.type({KEY_N, KEY_O, KEY_T, KEY_E, KEY_S}));
        ASSERT_TRUE(eventually([&] { return typedInto(app) == QStringLiteral("notes"); }, 10000))
            << "the window did not take the typing";
    }
    void clickOn(QPoint p) const
    {
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                           QStringLiteral("click"), QStringLiteral("1")});
    }
};

TEST_F(JourneyKWin, ASessionOnKWin)
{
    QElapsedTimer journey;
    journey.start();
    const AppStrings &en = AppStrings::forLanguage(AppLanguage::english);
    ASSERT_TRUE(saveEnglishSettings());
    ASSERT_TRUE(startApp(allowed, kAllowed, QStringLiteral("Draft")));
    ASSERT_TRUE(startApp(blocked, kBlocked, QStringLiteral("Chat")));
    // The user's work in the blocked app, which the session must not lose.
    typeNotes(blocked, kBlocked);

    // A session saved ahead, taken up at the start: one round of work long enough for all
    // below, a kill and a relaunch included.
    const ActiveSession session(QStringLiteral("Writing"), SessionMode::pomodoro, QStringLiteral("chapter two"),
                                SystemClock::instance().now(), {{SegmentKind::work, 75}}, {kAllowed}, {});
    ASSERT_TRUE(JSONStore(dataDir).save(session, dataFile::activeSession()));
    const qint64 first = launch();
    ASSERT_TRUE(eventually([&] { return log().contains(QStringLiteral("session resumed")); }, 30000)) << context();
    QElapsedTimer sinceStart;
    sinceStart.start();
    ASSERT_TRUE(eventually([&] { return hidden(kBlocked) == true; }, 10000)) << "the blocked app stayed\n" << context();
    std::cout << "blocked window hidden " << sinceStart.elapsed() << " ms after the session was taken up\n";
    EXPECT_EQ(hidden(kAllowed), false) << "the allowed app was hidden";
    EXPECT_EQ(attempts(), 0) << "a window running before the start was counted\n" << context();
    EXPECT_EQ(blocked.state(), QProcess::Running) << "the blocked app was closed at the start";

    // The blocked app asked for from the task list once the start's grace is over: a shield
    // that takes the keyboard, and one attempt. Timed from the hide seen here, which comes after
    // the program took the session up and began its grace, however slow the machine.
    QElapsedTimer sinceHidden;
    sinceHidden.start();
    eventually([&] { return sinceHidden.elapsed() > 4000; }, 6000);
    ASSERT_TRUE(observer->activate(observer->runningApplications(kBlocked).first()));
    ASSERT_TRUE(eventually([&] { return shieldShown(); }, 10000)) << context();
    EXPECT_TRUE(eventually([&] { return inFront(first); }, 10000)) << "the shield is not the active window";
    for (const int key : {KEY_A, KEY_S, KEY_D})
        ASSERT_TRUE(kwin.type({key}));
    EXPECT_TRUE(eventually([&] { return attempts() == 1; }, 5000)) << context();
    const auto ready = waitFor(both(ofClass(QStringLiteral("PatientReturnButton")), accessible(en.backToWork)), 30000);
    ASSERT_TRUE(ready.has_value()) << context();
    EXPECT_FALSE(blocked.readAllStandardOutput().contains("typed")) << "the blocked app got the keys under the shield";
    clickOn(ready->center());
    ASSERT_TRUE(eventually([&] { return !shieldShown(); }, 10000)) << context();
    EXPECT_TRUE(eventually([&] { return hidden(kBlocked) == true; }, 10000)) << context();

    // A window the blocked app maps by itself: hidden, not counted.
    QSignalSpy shown(observer.get(), &platform::Workspace::applicationShown);
    const int before = attempts();
    blocked.write("window Chat 2\n");
    ASSERT_TRUE(eventually([&] { return !shown.isEmpty(); }, 15000)) << "the further window never showed";
    EXPECT_TRUE(eventually([&] { return hidden(kBlocked) == true; }, 10000)) << "the self-mapped window stayed\n"
                                                                             << context();
    EXPECT_EQ(attempts(), before) << "a window the app mapped by itself was counted\n" << context();

    // Killed: the guard brings the program back, the session goes on, the window stays hidden
    // and nothing running is closed or counted.
    ASSERT_EQ(::kill(pid_t(first), SIGKILL), 0);
    ASSERT_TRUE(eventually([&] { return programPid(true) != 0 && lockIsHeld(lockPath); }, 30000)) << context();
    ASSERT_TRUE(eventually([&] { return log().count(QStringLiteral("session resumed")) == 2; }, 30000)) << context();
    EXPECT_EQ(hidden(kBlocked), true) << "the blocked window came back with the relaunch";
    EXPECT_EQ(blocked.state(), QProcess::Running) << "the relaunch closed the blocked app";
    EXPECT_EQ(attempts(), before);

    // The end of the plan: every hidden window back.
    ASSERT_TRUE(waitFor(text(en.done), 90000).has_value()) << context();
    EXPECT_TRUE(eventually([&] { return hidden(kBlocked) == false; }, 15000))
        << "the hidden app stayed hidden after the session\n"
        << context();
    EXPECT_TRUE(log().contains(QStringLiteral("attempts=1"))) << context();
    EXPECT_EQ(typedInto(blocked), QStringLiteral("notes")) << "the blocked app's window lost what the user typed";
    std::cout << "journey on KWin: " << journey.elapsed() / 1000 << " s\n";
}

// Started from the start page rather than taken up at the program's start: a blocked app
// open before the session, the user's typing in its window, is hidden, never asked to quit,
// and comes back at the end as it was.
TEST_F(JourneyKWin, StartedFromTheStartPageAWindowOpenBeforeIsHiddenAndKeepsItsText)
{
    const AppStrings &en = AppStrings::forLanguage(AppLanguage::english);
    ASSERT_TRUE(saveEnglishSettings());
    // One round of one minute, the writer allowed.
    Profile writing(QStringLiteral("Writing"), SessionMode::pomodoro);
    writing.allowedApps = {AllowedApp{kAllowed, QStringLiteral("Writer")}};
    writing.pomodoro.workMinutes = 1;
    writing.pomodoro.totalCycles = 1;
    ASSERT_TRUE(JSONStore(dataDir).save(QList<Profile>{writing}, dataFile::profiles()));
    ASSERT_TRUE(startApp(allowed, kAllowed, QStringLiteral("Draft")));
    ASSERT_TRUE(startApp(blocked, kBlocked, QStringLiteral("Chat")));
    typeNotes(blocked, kBlocked);

    launch();
    ASSERT_TRUE(click(both(ofClass(QStringLiteral("PrimaryPillStyle")), text(en.startSession)))) << context();
    ASSERT_TRUE(eventually([&] { return hidden(kBlocked) == true; }, 15000)) << "the blocked app stayed\n" << context();
    EXPECT_EQ(hidden(kAllowed), false) << "the allowed app was hidden";
    EXPECT_EQ(blocked.state(), QProcess::Running) << "the blocked app was closed at the start\n" << context();
    EXPECT_EQ(attempts(), 0) << "a window running before the start was counted\n" << context();

    ASSERT_TRUE(waitFor(text(en.done), 120000).has_value()) << context();
    EXPECT_TRUE(eventually([&] { return hidden(kBlocked) == false; }, 15000))
        << "the hidden app stayed hidden after the session\n"
        << context();
    EXPECT_EQ(blocked.state(), QProcess::Running) << "the blocked app was closed in the session";
    EXPECT_EQ(typedInto(blocked), QStringLiteral("notes")) << "the blocked app's window lost what the user typed";
}

} // namespace
