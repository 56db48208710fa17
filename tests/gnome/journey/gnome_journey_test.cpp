// The real program on a headless GNOME Shell with its extension (scripts/with-gnome-shell):
// a session hides native Wayland and XWayland windows, shields a reach for one with the
// keyboard and counts it, lets a window its application maps by itself go uncounted, gives
// everything back at its end and holds through a kill; the thought hot key opens its panel
// above the main window. The user's clicks and keys come through the shell (the test-only
// stand-in extension), as a user's do.
#include "core/active_session.h"
#include "core/app_language.h"
#include "core/app_settings.h"
#include "core/clock.h"
#include "core/data_files.h"
#include "core/json_store.h"
#include "core/segment.h"
#include "core/session_record.h"
#include "platform/wayland/shell_extension.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/program_fixture.h"
#include "tests/gnome/shell_user.h"
#include "tests/gnome/test_window.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

namespace {

using namespace e2e;

const QString kWriterID = QStringLiteral("org.example.Writer");
// Generous: the machine may have two cores and run other compositors' tests beside these.
constexpr int kWaitMs = 15000;

std::optional<shellUser::Window> shellWindow(const QList<shellUser::Window> &all, const QString &title)
{
    for (const shellUser::Window &w : all)
        if (w.title == title && !w.overrideRedirect)
            return w;
    return std::nullopt;
}

std::optional<shellUser::Window> shellWindow(const QString &title)
{
    return shellWindow(shellUser::windows(), title);
}

// The shell's windows from the bottom up, for a failure's message.
std::string shellWindows()
{
    std::string out;
    for (const shellUser::Window &w : shellUser::windows())
        out +=
            QStringLiteral("%1 \"%2\" pid %3 at %8,%9 %10x%11%4%5%6%7\n")
                .arg(w.description, w.title)
                .arg(w.pid)
                .arg(w.overrideRedirect ? QStringLiteral(" bypassing") : QString(),
                     w.minimised ? QStringLiteral(" minimised") : QString(),
                     w.focused ? QStringLiteral(" focused") : QString(), w.shown ? QStringLiteral(" shown") : QString())
                .arg(w.frame.x())
                .arg(w.frame.y())
                .arg(w.frame.width())
                .arg(w.frame.height())
                .toStdString();
    return out;
}

bool minimised(const QString &title)
{
    const std::optional<shellUser::Window> w = shellWindow(title);
    return w && w->minimised && !w->shown;
}

bool inSight(const QString &title)
{
    const std::optional<shellUser::Window> w = shellWindow(title);
    return w && !w->minimised && w->shown;
}

class GnomeJourney : public ProgramFixture {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            GTEST_SKIP() << "runs only under scripts/with-gnome-shell";
        ProgramFixture::SetUp();
        QDir().mkpath(dataDir);
        AppSettings settings;
        settings.language = AppLanguage::english;
        settings.showQuoteBackdrop = false;
        settings.showFloatingTimer = false;
        ASSERT_TRUE(JSONStore(dataDir).save(settings, dataFile::settings()));
        // The extension the shell runs, in the program's own data folder as the program
        // installs it, so the program finds it in place and has nothing to tell.
        const QString installed = platform::shellExtension::folderIn(qEnvironmentVariable("XDG_DATA_HOME"));
        const QString mine = platform::shellExtension::folderIn(home.path() + QStringLiteral("/data"));
        ASSERT_TRUE(QDir().mkpath(mine));
        for (const QString &name : QDir(installed).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(installed + QLatin1Char('/') + name, mine + QLatin1Char('/') + name));
    }

    void TearDown() override
    {
        ProgramFixture::TearDown();
        // The shell says when the extension calls it wrongly (a function of another shell
        // version, say) even where the call still does something.
        QFile shellLog(qEnvironmentVariable("SORVANEL_SHELL_LOG"));
        if (!shellLog.open(QIODevice::ReadOnly))
            return;
        // An error names the extension's file on its own line or on the stack's first.
        const QList<QByteArray> lines = shellLog.readAll().split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const bool aboutIt = lines[i].contains("quenlow@sorvanel.org")
                                 || (i + 1 < lines.size() && lines[i + 1].contains("quenlow@sorvanel.org"));
            if ((lines[i].contains("JS WARNING") || lines[i].contains("JS ERROR")) && aboutIt)
                ADD_FAILURE() << "the shell about the extension: " << lines[i].toStdString();
        }
    }

    std::optional<ActiveSession> savedSession() const
    {
        return JSONStore(dataDir).load<ActiveSession>(dataFile::activeSession());
    }
    QList<SessionRecord> history() const
    {
        return JSONStore(dataDir).load<QList<SessionRecord>>(dataFile::history()).value_or(QList<SessionRecord>());
    }
    // A saved session the program resumes when it starts: work only, the writer allowed.
    ActiveSession saveSession(double seconds)
    {
        const ActiveSession session(QStringLiteral("Writing"), SessionMode::deep, QStringLiteral("chapter two"),
                                    SystemClock::instance().now(), {Segment{SegmentKind::work, seconds}}, {kWriterID},
                                    {});
        EXPECT_TRUE(JSONStore(dataDir).save(session, dataFile::activeSession()));
        return session;
    }
    // The session's first beat has put its time on the status strip.
    bool sessionShows() const
    {
        const QList<UiNode> all = widgets();
        for (const UiNode &strip : all)
            if (strip.name == QStringLiteral("statusStrip"))
                for (const UiNode &n : all)
                    if (n.window == strip.window && n.className.endsWith(QStringLiteral("Label")) && !n.text.isEmpty())
                        return true;
        return false;
    }

    // The program's shield on the shell's screen: a window of the program that bypasses the
    // window manager and covers the whole monitor, with its place among the windows painted.
    struct Shield {
        shellUser::Window window;
        qsizetype level = -1;
    };
    std::optional<Shield> shield(const QList<shellUser::Window> &all, qint64 pid) const
    {
        for (qsizetype i = all.size() - 1; i >= 0; --i) {
            const shellUser::Window &w = all[i];
            if (w.overrideRedirect && w.pid == pid && w.frame.width() >= 1280 && w.frame.height() >= 720)
                return Shield{w, i};
        }
        return std::nullopt;
    }
    // A shield shows above the window with this title and holds the shell's keyboard focus.
    bool shieldAboveWithKeyboard(const QString &title, qint64 pid) const
    {
        const QList<shellUser::Window> all = shellUser::windows();
        const std::optional<Shield> s = shield(all, pid);
        if (!s || !s->window.focused || !s->window.shown)
            return false;
        for (qsizetype i = 0; i < all.size(); ++i)
            if (all[i].title == title && !all[i].overrideRedirect && all[i].shown)
                return i < s->level;
        // The window was hidden again under the shield: nothing of it is above the shield.
        return true;
    }

    // The shell's whole screen as $SORVANEL_SCREENSHOT_DIR/journeys/NAME.png, native windows
    // and all.
    void shellScreenshot(const QString &name) const
    {
        const QString dir = qEnvironmentVariable("SORVANEL_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir + QStringLiteral("/journeys"));
        // Let the last change reach the screen first.
        QTest::qWait(150);
        // Asked again while the shell is too busy to take it.
        EXPECT_TRUE(eventually(
            [&] { return shellUser::screenshot(dir + QStringLiteral("/journeys/") + name + QStringLiteral(".png")); },
            60000))
            << name.toStdString();
    }

    static double since(Instant t) { return SystemClock::instance().now() - t; }
};

// ---------------------------------------------------------------------------------------
// A session's reach for a blocked native Wayland window and for an XWayland one.

struct Reach {
    const char *name;
    bool xwayland;
};

class GnomeJourneyReach : public GnomeJourney, public ::testing::WithParamInterface<Reach> {};

TEST_P(GnomeJourneyReach, HiddenShieldedWithTheKeyboardCountedOnceAndGivenBackAtTheEnd)
{
    const Reach reach = GetParam();
    TestWindow writer(kWriterID, QStringLiteral("Writer"), false);
    TestWindow chatter(QStringLiteral("org.example.Chatter"), QStringLiteral("Chatter"), false);
    TestWindow oldChat(QStringLiteral("org.example.OldChat"), QStringLiteral("Old chat"), true);
    for (const QString &title : {QStringLiteral("Writer"), QStringLiteral("Chatter"), QStringLiteral("Old chat")})
        ASSERT_TRUE(eventually([&] { return inSight(title); }, kWaitMs)) << title.toStdString() << " never showed";
    TestWindow &target = reach.xwayland ? oldChat : chatter;
    const QString targetTitle = reach.xwayland ? QStringLiteral("Old chat") : QStringLiteral("Chatter");

    // 1. The program starts and resumes the session: both blocked windows go, the writer stays.
    saveSession(45);
    QElapsedTimer sinceLaunch;
    sinceLaunch.start();
    const qint64 pid = launch();
    ASSERT_TRUE(eventually([&] { return lockIsHeld(lockPath) && sessionShows(); }, kWaitMs)) << context();
    const Instant resumed = SystemClock::instance().now();
    const qint64 shownMs = sinceLaunch.elapsed();
    ASSERT_TRUE(eventually(
        [&] { return minimised(QStringLiteral("Chatter")) && minimised(QStringLiteral("Old chat")); }, kWaitMs))
        << context();
    std::cout << "blocked windows hidden " << sinceLaunch.elapsed() - shownMs << " ms after the session showed ("
              << sinceLaunch.elapsed() << " ms after the launch)\n";
    EXPECT_TRUE(inSight(QStringLiteral("Writer")));
    shellScreenshot(QStringLiteral("gnome-%1-session-running").arg(QLatin1String(reach.name)));

    // 2. Past the start's grace, the application maps a window by itself: hidden, not counted.
    eventually([&] { return since(resumed) > 3.5; }, 8000);
    target.tell("window Second");
    ASSERT_TRUE(eventually([&] { return shellWindow(QStringLiteral("Second")).has_value(); }, kWaitMs)) << context();
    EXPECT_TRUE(eventually([&] { return minimised(QStringLiteral("Second")); }, kWaitMs)) << context();
    // Given the time a reach takes to be counted and shielded.
    QTest::qWait(2000);
    EXPECT_FALSE(shield(shellUser::windows(), pid).has_value()) << "a window mapped by its application was shielded";
    ASSERT_TRUE(savedSession().has_value());
    EXPECT_EQ(savedSession()->attempts, 0) << log().toStdString();

    // 3. The user brings the blocked window forward from the dash: a shield over it with the
    //    keyboard, counted once.
    QElapsedTimer reached;
    reached.start();
    ASSERT_TRUE(shellUser::activateWindow(targetTitle));
    ASSERT_TRUE(eventually([&] { return shieldAboveWithKeyboard(targetTitle, pid); }, kWaitMs)) << context();
    std::cout << "reach for the blocked window to a shield above it with the keyboard: " << reached.elapsed()
              << " ms\n";
    // What the user types from that moment on reaches the shield's thought field, and nothing
    // of it the blocked window. Where the window was XWayland's, the first keys after the
    // keyboard comes back into XWayland can be lost on the way (they reach neither): one letter
    // at a time, each again until the field shows it, and the losses are told.
    const Match field = both(ofClass(QStringLiteral("AppTextField")), inWindow(QStringLiteral("ShieldWindow")));
    QString expected;
    int lost = 0;
    for (const QChar c : QStringLiteral("stamps")) {
        expected += c;
        bool shown = false;
        for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
            ASSERT_TRUE(shellUser::type(QString(c)));
            shown = eventually([&] { return find(both(field, text(expected))).has_value(); }, 1500);
            lost += shown ? 0 : 1;
        }
        ASSERT_TRUE(shown) << "the shield's field never showed \"" << expected.toStdString() << "\"\n" << context();
    }
    std::cout << "keys lost on their way to the shield: " << lost << '\n';
    EXPECT_TRUE(eventually([&] { return savedSession() && savedSession()->attempts == 1; }, kWaitMs))
        << log().toStdString();
    EXPECT_TRUE(eventually([&] { return minimised(targetTitle); }, kWaitMs)) << "it stayed on the screen";
    EXPECT_FALSE(target.output().contains("typed")) << "the blocked window got keys: " << target.output().toStdString();
    shellScreenshot(QStringLiteral("gnome-%1-shield").arg(QLatin1String(reach.name)));
    EXPECT_TRUE(shieldAboveWithKeyboard(targetTitle, pid));
    EXPECT_EQ(savedSession()->attempts, 1);

    // 4. The plan ends: recorded once with its one attempt, and every hidden window is back.
    ASSERT_TRUE(eventually([&] { return history().size() == 1; }, 60000)) << context();
    EXPECT_EQ(history().first().attempts, 1);
    for (const QString &title : {QStringLiteral("Chatter"), QStringLiteral("Old chat"), QStringLiteral("Second")})
        EXPECT_TRUE(eventually([&] { return inSight(title); }, kWaitMs)) << title.toStdString() << " stayed hidden";
    shellScreenshot(QStringLiteral("gnome-%1-ended").arg(QLatin1String(reach.name)));
}

INSTANTIATE_TEST_SUITE_P(Windows, GnomeJourneyReach, ::testing::Values(Reach{"native", false}, Reach{"xwayland", true}),
                         [](const ::testing::TestParamInfo<Reach> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------

TEST_F(GnomeJourney, TheThoughtHotKeyOpensThePanelAboveTheMainWindow)
{
    TestWindow other(QStringLiteral("org.example.Other"), QStringLiteral("Other"), false);
    ASSERT_TRUE(eventually([&] { return inSight(QStringLiteral("Other")); }, kWaitMs));
    launch();
    const std::optional<UiNode> main = waitFor(named(QStringLiteral("mainWindow")), kWaitMs);
    ASSERT_TRUE(main.has_value()) << context();
    // The shell's keyboard on another application's window, as the user works in it. The
    // shell gives a new window the keyboard once it has framed it, which GNOME 48 does after
    // the window shows, and so after a turn to another window made in between: the user
    // turns to it again.
    ASSERT_TRUE(eventually(
        [&] {
            return shellUser::activateWindow(QStringLiteral("Other"))
                   && eventually(
                       [&] {
                           const std::optional<shellUser::Window> w = shellWindow(QStringLiteral("Other"));
                           return w && w->focused;
                       },
                       2000);
        },
        kWaitMs))
        << shellWindows();

    // Control+Alt+T on the compositor's keyboard.
    ASSERT_TRUE(shellUser::press({0xffe3, 0xffe9, 0x74}));
    const std::optional<UiNode> panel = waitFor(named(QStringLiteral("quickThoughtView")), kWaitMs);
    ASSERT_TRUE(panel.has_value()) << context() << "\n" << output().toStdString();
    // Above the main window and the other application's window, on the shell's screen.
    EXPECT_TRUE(eventually(
        [&] {
            const QList<shellUser::Window> all = shellUser::windows();
            qsizetype panelAt = -1, mainAt = -1, otherAt = -1;
            for (qsizetype i = 0; i < all.size(); ++i) {
                if (all[i].xWindow() == panel->window && all[i].shown)
                    panelAt = i;
                if (all[i].xWindow() == main->window && all[i].shown)
                    mainAt = i;
                if (all[i].title == QStringLiteral("Other"))
                    otherAt = i;
            }
            return panelAt >= 0 && mainAt >= 0 && panelAt > mainAt && panelAt > otherAt;
        },
        kWaitMs))
        << context();
    shellScreenshot(QStringLiteral("gnome-thought-panel"));

    // It takes what is typed.
    const quint64 panelWindow = panel->window;
    const Match field = both(ofClass(QStringLiteral("AppTextField")),
                             [panelWindow](const UiNode &n) { return n.window == panelWindow; });
    ASSERT_TRUE(waitFor(field, kWaitMs).has_value()) << context();
    ASSERT_TRUE(
        eventually([&] { return find(both(field, [](const UiNode &n) { return n.focus; })).has_value(); }, kWaitMs))
        << context();
    ASSERT_TRUE(shellUser::type(QStringLiteral("dentist")));
    EXPECT_TRUE(eventually([&] { return find(both(field, text(QStringLiteral("dentist")))).has_value(); }, kWaitMs))
        << context();
    EXPECT_FALSE(other.output().contains("typed")) << other.output().toStdString();
}

// ---------------------------------------------------------------------------------------

TEST_F(GnomeJourney, KilledInASessionTheGuardBringsItBackAndTheWindowsStayHidden)
{
    TestWindow writer(kWriterID, QStringLiteral("Writer"), false);
    TestWindow chatter(QStringLiteral("org.example.Chatter"), QStringLiteral("Chatter"), false);
    TestWindow oldChat(QStringLiteral("org.example.OldChat"), QStringLiteral("Old chat"), true);
    for (const QString &title : {QStringLiteral("Writer"), QStringLiteral("Chatter"), QStringLiteral("Old chat")})
        ASSERT_TRUE(eventually([&] { return inSight(title); }, kWaitMs)) << title.toStdString() << " never showed";
    const auto bothHidden = [] {
        return minimised(QStringLiteral("Chatter")) && minimised(QStringLiteral("Old chat"));
    };

    const ActiveSession session = saveSession(40);
    const qint64 first = launch();
    ASSERT_TRUE(eventually([&] { return lockIsHeld(lockPath) && sessionShows(); }, kWaitMs)) << context();
    ASSERT_TRUE(eventually(bothHidden, kWaitMs)) << context();
    ASSERT_TRUE(QFile::exists(agentPath));

    // kill -9: the windows stay hidden while the guard brings the program back.
    ASSERT_EQ(::kill(pid_t(first), SIGKILL), 0);
    QElapsedTimer sinceKill;
    sinceKill.start();
    bool stayedHidden = true;
    ASSERT_TRUE(eventually(
        [&] {
            stayedHidden = stayedHidden && bothHidden();
            return programPid(true) != 0 && lockIsHeld(lockPath);
        },
        kWaitMs))
        << context();
    EXPECT_TRUE(stayedHidden) << "a window showed while the program was away";
    const qint64 second = programPid(true);
    std::cout << "relaunched by the guard " << sinceKill.elapsed() << " ms after the kill\n";

    // The relaunched copy resumes the session and holds the windows, past the time the
    // extension gives a program that stays away.
    ASSERT_TRUE(eventually([&] { return sessionShows(); }, kWaitMs)) << context();
    EXPECT_TRUE(log().contains(QStringLiteral("resume"))) << log().toStdString();
    eventually(
        [&] {
            stayedHidden = stayedHidden && bothHidden();
            return sinceKill.elapsed() > 17000;
        },
        20000);
    EXPECT_TRUE(stayedHidden && bothHidden()) << "a window showed after the relaunch\n" << context();
    EXPECT_TRUE(inSight(QStringLiteral("Writer")));
    EXPECT_TRUE(processAlive(second));

    // The plan ends in the relaunched copy: one record, the windows back.
    ASSERT_TRUE(eventually([&] { return history().size() == 1; }, 60000)) << context();
    EXPECT_EQ(history().first().id, session.id);
    EXPECT_EQ(history().first().outcome, SessionOutcome::completed);
    EXPECT_TRUE(
        eventually([&] { return inSight(QStringLiteral("Chatter")) && inSight(QStringLiteral("Old chat")); }, kWaitMs))
        << context();
}

} // namespace
