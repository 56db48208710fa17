// Hiding, quitting, attempts and the suppression windows.

#include "core/segment.h"
#include "core/warning_info.h"
#include "tests/app/engine_fixture.h"

#include <functional>

using namespace engine_test;

namespace {

const QString kGame = QStringLiteral("org.gnome.Chess");

class EnforcementTest : public EngineTest {
protected:
    void SetUp() override
    {
        workspace.addApp(makeApp(10, kEditor, QStringLiteral("Text Editor")));
        workspace.addApp(makeApp(20, kMail, QStringLiteral("Mail")));
        workspace.setFrontmost(10);
    }

    void activate(qint32 pid)
    {
        workspace.simulateActivation(pid);
        workspace.deliverNotices();
    }
    void launch(const RunningApp &app)
    {
        workspace.simulateLaunch(app);
        workspace.deliverNotices();
    }
};

} // namespace

TEST_F(EnforcementTest, AppsOpenAtTheStartAreHiddenAndRemembered)
{
    workspace.addApp(makeApp(21, kMail, QStringLiteral("Mail"))); // a second instance
    workspace.addApp(makeApp(22, QStringLiteral("panel-thing"), QString(), platform::ActivationPolicy::accessory));
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));

    EXPECT_TRUE(workspace.app(20)->isHidden);
    EXPECT_TRUE(workspace.app(21)->isHidden);
    EXPECT_FALSE(workspace.app(22)->isHidden);
    EXPECT_FALSE(workspace.app(10)->isHidden);
    EXPECT_FALSE(workspace.app(kSelfPid)->isHidden);
    EXPECT_EQ(countLog(QStringLiteral("hid org.gnome.Evolution")), 2);
    EXPECT_EQ(engine->session()->hiddenBundleIDs, QStringList{kMail});
    EXPECT_EQ(savedSession()->hiddenBundleIDs, QStringList{kMail});
    EXPECT_TRUE(workspace.requests(Req::terminate).isEmpty());

    // Unhidden by the user during work: hidden and logged again, remembered once.
    tickAt(2);
    workspace.unhide(*workspace.app(20));
    tickAt(5);
    EXPECT_TRUE(workspace.app(20)->isHidden);
    EXPECT_EQ(countLog(QStringLiteral("hid org.gnome.Evolution")), 3);
    EXPECT_EQ(engine->session()->hiddenBundleIDs, QStringList{kMail});
    // Shown again without the user reaching for it: hidden, not counted.
    EXPECT_EQ(engine->session()->attempts, 0);
}

TEST_F(EnforcementTest, BlockedActivationRaisesAnAttemptWithItsPause)
{
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));
    clock.set(kT0 + 10);
    activate(20);

    ASSERT_EQ(overlayKind(), OverlayState::Kind::warning);
    EXPECT_EQ(engine->overlay().warningInfo, (WarningInfo{QStringLiteral("Mail"), 1, kT0 + 10, kT0 + 15}));
    EXPECT_EQ(engine->session()->attempts, 1);
    EXPECT_EQ(savedSession()->attempts, 1);
    EXPECT_TRUE(workspace.app(20)->isHidden);
    EXPECT_EQ(sound.played.last(), (fakes::FakeSoundPlayer::Played{platform::EventSound::attempt, 0.3}));
    EXPECT_EQ(logLines().last(), QStringLiteral("attempt 1 target=Mail pause=5"));

    // While the warning is up a further reach is not counted.
    activate(20);
    EXPECT_EQ(engine->session()->attempts, 1);

    // Pauses grow with each attempt.
    const double expected[] = {10, 20, 30, 45, 60, 60};
    for (int i = 0; i < 6; ++i) {
        engine->returnToWork();
        clock.advance(3);
        activate(20);
        ASSERT_EQ(overlayKind(), OverlayState::Kind::warning) << i;
        const WarningInfo &w = engine->overlay().warningInfo;
        EXPECT_EQ(w.attempt, i + 2);
        EXPECT_EQ(w.pauseEndsAt - w.startedAt, expected[i]) << i;
    }
    EXPECT_EQ(logLines().last(), QStringLiteral("attempt 7 target=Mail pause=60"));
    EXPECT_EQ(engine->session()->returns, 6);
    EXPECT_EQ(savedSession()->returns, 6);
    EXPECT_EQ(countLog(QStringLiteral("returned 6")), 1);
}

// The attempt is on disk before the warning shows, so a kill during the warning loses
// no attempt; the newly hidden application is written right after it.
TEST_F(EnforcementTest, TheAttemptIsWrittenBeforeTheWarningShows)
{
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));
    workspace.addApp(makeApp(30, kGame, QStringLiteral("Chess")));
    const std::optional<ActiveSession> before = savedSession();
    ASSERT_TRUE(before);
    std::optional<ActiveSession> onDiskWhenShown;
    engine->onOverlayChange = [&](const OverlayState &s) {
        if (s.kind == OverlayState::Kind::warning)
            onDiskWhenShown = savedSession();
    };
    clock.set(kT0 + 10);
    activate(30);

    ASSERT_EQ(overlayKind(), OverlayState::Kind::warning);
    ASSERT_TRUE(onDiskWhenShown);
    EXPECT_EQ(onDiskWhenShown->attempts, before->attempts + 1);
    EXPECT_EQ(onDiskWhenShown->hiddenBundleIDs, before->hiddenBundleIDs);
    EXPECT_TRUE(workspace.app(30)->isHidden);
    EXPECT_EQ(savedSession()->attempts, 1);
    EXPECT_EQ(savedSession()->hiddenBundleIDs, (QStringList{kMail, kGame}));
    EXPECT_EQ(*savedSession(), *engine->session());
}

TEST_F(EnforcementTest, SuppressionWindowsHideWithoutCounting)
{
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));
    struct Case {
        const char *what;
        std::function<void()> open; // opens a window ending at the clock's time + length
        double length;
    } cases[] = {
        {"start", [] {}, 3},
        {"return", [this] { engine->returnToWork(); }, 2},
        {"work after a break",
         [this] {
             tickAt(25 * kMin);
             tickAt(30 * kMin);
             ASSERT_EQ(overlayKind(), OverlayState::Kind::backToWork);
             // The back-to-work screen itself is a shield; take it away without a return.
             engine->setOverlay(OverlayState::none());
         },
         2},
    };
    for (const Case &c : cases) {
        c.open();
        const Instant opened = clock.now();
        const qint64 attempts = engine->session()->attempts;
        workspace.clearRequests();
        clock.set(opened + c.length - 0.01);
        activate(20);
        EXPECT_EQ(engine->session()->attempts, attempts) << c.what;
        EXPECT_EQ(overlayKind(), OverlayState::Kind::none) << c.what;
        EXPECT_TRUE(workspace.app(20)->isHidden) << c.what;
        // An allowed application is brought forward instead.
        ASSERT_FALSE(workspace.requests(Req::activate).isEmpty()) << c.what;
        EXPECT_EQ(workspace.requests(Req::activate).last().pid, 10) << c.what;

        clock.set(opened + c.length);
        activate(20);
        EXPECT_EQ(engine->session()->attempts, attempts + 1) << c.what;
        engine->returnToWork();
        clock.advance(5);
    }
}

// The quiet moments are spans of the clock: one set back while they last (a time server's
// correction, a hand-set clock) must not stretch them into an hour of unseen reaching.
struct ClockSetBackCase {
    const char *name;
    double back;
    bool afterReturn;
};

class ClockSetBack : public EnforcementTest, public ::testing::WithParamInterface<ClockSetBackCase> {};

TEST_P(ClockSetBack, AReachForABlockedAppIsStillSeen)
{
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));
    if (GetParam().afterReturn) {
        clock.set(kT0 + 10);
        engine->returnToWork();
    }
    clock.advance(1 - GetParam().back);
    activate(20);
    EXPECT_EQ(engine->session()->attempts, 1);
    EXPECT_EQ(overlayKind(), OverlayState::Kind::warning);
}

INSTANTIATE_TEST_SUITE_P(QuietMoments, ClockSetBack,
                         ::testing::Values(ClockSetBackCase{"TenMinutesAfterTheStart", 600, false},
                                           ClockSetBackCase{"ADayAfterTheStart", 24 * 3600, false},
                                           ClockSetBackCase{"TenMinutesAfterAReturn", 600, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(EnforcementTest, LaunchedAppIsAskedToQuitFiveMoreTimesThenKeptHidden)
{
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));
    clock.set(kT0 + 10);
    launch(makeApp(30, kGame, QStringLiteral("Chess")));
    EXPECT_EQ(countLog(QStringLiteral("blocked launch org.gnome.Chess")), 1);
    EXPECT_EQ(engine->overlay().warningInfo.target, QStringLiteral("Chess"));
    EXPECT_EQ(requestsFor(Req::terminate, 30).size(), 1);

    // pass: hidden after it?, terminate requests so far
    const std::pair<bool, int> passes[] = {
        {false, 2}, {false, 3}, {false, 4}, {true, 5}, {true, 6}, {true, 6}, {true, 6},
    };
    int second = 10;
    for (const auto &[hidden, terminates] : passes) {
        tickAt(++second);
        EXPECT_EQ(workspace.app(30)->isHidden, hidden) << second;
        EXPECT_EQ(requestsFor(Req::terminate, 30).size(), terminates) << second;
    }
    EXPECT_EQ(countLog(QStringLiteral("would not quit, kept hidden: org.gnome.Chess")), 1);
    EXPECT_TRUE(engine->session()->hiddenBundleIDs.contains(kGame));
    EXPECT_EQ(engine->session()->attempts, 1);
}

TEST_F(EnforcementTest, AppThatQuitLeavesNoRequestsForTheNextOneWithItsPid)
{
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));
    clock.set(kT0 + 10);
    workspace.setQuitsOnTerminate(30, true);
    launch(makeApp(30, kGame, QStringLiteral("Chess")));
    ASSERT_EQ(requestsFor(Req::terminate, 30).size(), 1);
    ASSERT_FALSE(workspace.app(30));
    workspace.setQuitsOnTerminate(30, false);
    tickAt(11);

    // The id comes back for another blocked application: it is hidden like any other,
    // never asked to quit, since nobody launched it during the session.
    workspace.addApp(makeApp(30, kMail, QStringLiteral("Mail")));
    for (int second = 12; second < 20; ++second)
        tickAt(second);
    EXPECT_EQ(requestsFor(Req::terminate, 30).size(), 1);
    EXPECT_TRUE(workspace.app(30)->isHidden);
    EXPECT_EQ(countLog(QStringLiteral("would not quit, kept hidden: org.gnome.Evolution")), 0);
}

TEST_F(EnforcementTest, FrontmostAccessoryAppCountsAsAnAttemptButIsNeverHidden)
{
    workspace.addApp(makeApp(50, QStringLiteral("org.example.Palette"), QStringLiteral("Palette"),
                             platform::ActivationPolicy::accessory));
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));
    clock.set(kT0 + 10);
    activate(50);
    EXPECT_EQ(engine->session()->attempts, 1);
    EXPECT_EQ(engine->overlay().warningInfo.target, QStringLiteral("Palette"));
    for (int second = 11; second < 16; ++second)
        tickAt(second);
    EXPECT_FALSE(workspace.app(50)->isHidden);
    EXPECT_TRUE(requestsFor(Req::hide, 50).isEmpty());
    EXPECT_TRUE(requestsFor(Req::terminate, 50).isEmpty());
    EXPECT_FALSE(engine->session()->hiddenBundleIDs.contains(QStringLiteral("org.example.Palette")));
}

TEST_F(EnforcementTest, LaunchesThatAreNotCounted)
{
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));
    clock.set(kT0 + 10);
    launch(makeApp(31, kEditor)); // allowed
    launch(makeApp(32, QStringLiteral("tray"), QString(), platform::ActivationPolicy::accessory));
    launch(makeApp(kSelfPid, QStringLiteral("something-else"))); // self by pid
    EXPECT_TRUE(workspace.requests(Req::terminate).isEmpty());
    EXPECT_EQ(engine->session()->attempts, 0);
    EXPECT_EQ(countLogStarting(QStringLiteral("blocked launch")), 0);
}

// While two copies overlap for a moment, the one running the engine sees the other's
// windows under another process and whatever name the window gives.
TEST_F(EnforcementTest, AnotherCopysWindowsAreNeverAStray)
{
    RunningApp otherCopy = makeApp(77, QStringLiteral("Sorvanel"), QStringLiteral("Sorvanel"));
    otherCopy.isThisProgram = true;
    workspace.addApp(otherCopy);
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));
    EXPECT_FALSE(workspace.app(77)->isHidden);

    clock.set(kT0 + 10);
    activate(77);
    tickAt(11);
    RunningApp launched = makeApp(78, QStringLiteral("Sorvanel"));
    launched.isThisProgram = true;
    launch(launched);
    EXPECT_EQ(engine->session()->attempts, 0);
    EXPECT_TRUE(engine->overlay().isNone());
    EXPECT_FALSE(workspace.app(77)->isHidden);
    EXPECT_TRUE(requestsFor(Req::hide, 77).isEmpty());
    EXPECT_TRUE(requestsFor(Req::terminate, 78).isEmpty());
    EXPECT_EQ(countLog(QStringLiteral("hid Sorvanel")), 0);
    EXPECT_FALSE(engine->session()->hiddenBundleIDs.contains(QStringLiteral("Sorvanel")));
}

TEST_F(EnforcementTest, AppWithoutIdentityIsHiddenButNeverRemembered)
{
    workspace.addApp(makeApp(40, QString(), QString()));
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));
    EXPECT_TRUE(workspace.app(40)->isHidden);
    EXPECT_EQ(countLog(QStringLiteral("hid unknown")), 1);
    EXPECT_EQ(engine->session()->hiddenBundleIDs, QStringList{kMail});
    clock.set(kT0 + 10);
    activate(40);
    EXPECT_EQ(engine->overlay().warningInfo.target, QStringLiteral("THIS APP"));
    engine->returnToWork();
    clock.advance(3);
    workspace.addApp(makeApp(41, QStringLiteral("org.example.Named")));
    activate(41);
    EXPECT_EQ(engine->overlay().warningInfo.target, QStringLiteral("org.example.Named"));
}

TEST_F(EnforcementTest, ActivationOfAllowedAppsIsRemembered)
{
    workspace.addApp(makeApp(11, QStringLiteral("org.gnome.Calculator")));
    workspace.addApp(makeApp(12, QStringLiteral("org.gnome.Nautilus")));
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor, QStringLiteral("org.gnome.Calculator")}));
    clock.set(kT0 + 10);
    activate(11);
    activate(12); // exempt: allowed, but never the place to come back to
    activate(kSelfPid);
    EXPECT_EQ(overlayKind(), OverlayState::Kind::none);
    activate(20);
    workspace.clearRequests();
    engine->returnToWork();
    ASSERT_EQ(workspace.requests(Req::activate).size(), 1);
    EXPECT_EQ(workspace.requests(Req::activate).first().pid, 11);
}

// The session starts its first allowed program; while that program's window is on its way the
// window manager hands the front to the blocked window behind the main window, again and again.
TEST_F(EnforcementTest, AnAllowedProgramStartingForTheSessionIsStartedOnce)
{
    const QString term = QStringLiteral("org.example.TermEditor");
    const QString calc = QStringLiteral("org.gnome.Calculator");
    workspace.setInstalled(term, QStringLiteral("/usr/share/applications/org.example.TermEditor.desktop"));
    workspace.setInstalled(calc, QStringLiteral("/usr/share/applications/org.gnome.Calculator.desktop"));
    workspace.setFrontmost(kSelfPid);
    startAt0(makeProfile(SessionMode::pomodoro, {term, calc}));
    ASSERT_EQ(workspace.requests(Req::open).size(), 1);
    EXPECT_EQ(workspace.requests(Req::open).first().bundleID, term);

    for (double at : {0.2, 0.5, 1.0, 2.5}) {
        clock.set(kT0 + at);
        activate(20);
        EXPECT_TRUE(workspace.app(20)->isHidden) << at;
    }
    EXPECT_EQ(workspace.requests(Req::open).size(), 1);

    // Its window shows: it is what the session brings back to.
    launch(makeApp(30, term));
    EXPECT_TRUE(workspace.requests(Req::terminate).isEmpty());
    workspace.clearRequests();
    clock.set(kT0 + 10);
    activate(20);
    engine->returnToWork();
    EXPECT_TRUE(workspace.requests(Req::open).isEmpty());
    ASSERT_FALSE(workspace.requests(Req::activate).isEmpty());
    EXPECT_EQ(workspace.requests(Req::activate).last().pid, 30);
}

TEST_F(EnforcementTest, AStartThatEndedWithoutAWindowIsStartedAgainWhenWorkIsBroughtBack)
{
    const QString term = QStringLiteral("org.example.TermEditor");
    workspace.setInstalled(term, QStringLiteral("/usr/share/applications/org.example.TermEditor.desktop"));
    workspace.setFrontmost(kSelfPid);
    startAt0(makeProfile(SessionMode::pomodoro, {term}));
    ASSERT_EQ(workspace.requests(Req::open).size(), 1);
    workspace.simulateStartEnded(term);
    clock.set(kT0 + 1);
    activate(20);
    ASSERT_EQ(workspace.requests(Req::open).size(), 2);
    EXPECT_EQ(workspace.requests(Req::open).last().bundleID, term);
}

// Only the user's reach counts: asked for from a task list, brought to the front, or
// launched. A window that comes into sight by the application's own doing is hidden
// again and counts nothing, whatever is in front (a window that takes no input is never
// the active one).
struct ReachCase {
    const char *name;
    std::function<void(fakes::FakeWorkspace &)> happen;
    qint32 front; // what is in front meanwhile; 0: nothing
    qint64 attempts;
    // The hides logged: each time the window came into sight before a hide was asked for
    // again, a new hide.
    qint64 hides;
};

void PrintTo(const ReachCase &c, std::ostream *os)
{
    *os << c.name;
}

class Reaches : public EnforcementTest, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(Reaches, CountOnlyWhatTheUserReachedFor)
{
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));
    ASSERT_TRUE(workspace.app(20)->isHidden);
    tickAt(5);
    workspace.setFrontmost(GetParam().front);
    workspace.clearRequests();
    const qint64 hidBefore = countLogStarting(QStringLiteral("hid "));
    clock.set(kT0 + 6);
    GetParam().happen(workspace);
    workspace.deliverNotices();
    tickAt(6.5);
    EXPECT_EQ(countLogStarting(QStringLiteral("hid ")) - hidBefore, GetParam().hides);

    EXPECT_TRUE(workspace.app(20)->isHidden);
    EXPECT_EQ(engine->session()->attempts, GetParam().attempts);
    EXPECT_EQ(savedSession()->attempts, GetParam().attempts);
    EXPECT_EQ(countLogStarting(QStringLiteral("attempt 1 target=Mail")), GetParam().attempts);
    if (GetParam().attempts > 0) {
        ASSERT_EQ(overlayKind(), OverlayState::Kind::warning);
        EXPECT_EQ(engine->overlay().warningInfo.target, QStringLiteral("Mail"));
        engine->returnToWork();
    } else {
        EXPECT_EQ(overlayKind(), OverlayState::Kind::none);
    }

    // Hidden it stays, and counted as it was, beat after beat.
    for (int second = 7; second < 12; ++second)
        tickAt(second);
    EXPECT_TRUE(workspace.app(20)->isHidden);
    EXPECT_EQ(engine->session()->attempts, GetParam().attempts);
}

const ReachCase kReaches[] = {
    {"RestoredFromATaskList",
     [](fakes::FakeWorkspace &w) {
         w.simulateRequest(20);
         w.simulateShown(20);
     },
     0, 1, 1},
    {"RestoredFromATaskListWithTheEditorInFront",
     [](fakes::FakeWorkspace &w) {
         w.simulateRequest(20);
         w.simulateShown(20);
     },
     10, 1, 1},
    {"ActivatedByTheUser", [](fakes::FakeWorkspace &w) { w.simulateActivation(20); }, 10, 1, 1},
    {"LaunchedByTheUser", [](fakes::FakeWorkspace &w) { w.simulateLaunch(makeApp(30, kMail, QStringLiteral("Mail"))); },
     10, 1, 0},
    {"MapsAWindowItself", [](fakes::FakeWorkspace &w) { w.simulateShown(20); }, 0, 0, 1},
    {"MapsAWindowItselfWithTheEditorInFront", [](fakes::FakeWorkspace &w) { w.simulateShown(20); }, 10, 0, 1},
    {"MapsAWindowItselfWithTheProgramInFront", [](fakes::FakeWorkspace &w) { w.simulateShown(20); }, kSelfPid, 0, 1},
    {"RestoresItselfFoundByTheBeat", [](fakes::FakeWorkspace &w) { w.unhide(*w.app(20)); }, 10, 0, 1},
    {"ShownTwiceByItselfBeforeTheNextBeat",
     [](fakes::FakeWorkspace &w) {
         w.simulateShown(20);
         w.deliverNotices();
         w.simulateShown(20);
     },
     10, 0, 2},
    // Each time it is back in sight before the next beat is a new hide; the user's reach
    // among them counts once.
    {"ShownAgainBeforeTheNextBeat",
     [](fakes::FakeWorkspace &w) {
         w.simulateRequest(20);
         w.simulateShown(20);
         w.deliverNotices();
         w.simulateShown(20);
         w.deliverNotices();
         w.simulateActivation(20);
         w.simulateShown(20);
     },
     10, 1, 3},
};

INSTANTIATE_TEST_SUITE_P(Ways, Reaches, ::testing::ValuesIn(kReaches),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(EnforcementTest, ShownOrAskedForOutsideTheLockedTimeOrWhileQuietCountsNothing)
{
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));
    workspace.setFrontmost(0);
    // Within the start's grace: hidden, not counted.
    clock.set(kT0 + 1);
    workspace.simulateRequest(20);
    workspace.simulateShown(20);
    workspace.deliverNotices();
    EXPECT_TRUE(workspace.app(20)->isHidden);
    EXPECT_EQ(engine->session()->attempts, 0);

    // An allowed application shown is left alone.
    clock.set(kT0 + 10);
    workspace.clearRequests();
    workspace.simulateRequest(10);
    workspace.simulateShown(10);
    workspace.deliverNotices();
    EXPECT_TRUE(workspace.requests(Req::hide).isEmpty());
    EXPECT_EQ(overlayKind(), OverlayState::Kind::none);

    // In a free break nothing is hidden.
    runTo(25 * kMin + 1);
    ASSERT_EQ(engine->status()->kind, SegmentKind::shortBreak);
    workspace.clearRequests();
    workspace.simulateRequest(20);
    workspace.simulateShown(20);
    workspace.deliverNotices();
    EXPECT_FALSE(workspace.app(20)->isHidden);
    EXPECT_TRUE(workspace.requests(Req::hide).isEmpty());
    EXPECT_EQ(engine->session()->attempts, 0);
}

// A workspace whose hide requests never take effect, like a window that refuses to iconify.
class StubbornWorkspace : public fakes::FakeWorkspace {
public:
    bool hide(const platform::RunningApp &app) override
    {
        hides += 1;
        return true;
    }
    int hides = 0;
};

TEST(EngineHideLog, HidesThatNeverTakeAreLoggedOnce)
{
    QTemporaryDir dir;
    FakeClock clock(kT0);
    JSONStore store(dir.path(), clock);
    AppData data(store, clock);
    StubbornWorkspace workspace;
    workspace.setCurrentProcessID(kSelfPid);
    workspace.addApp(makeApp(10, kEditor));
    workspace.addApp(makeApp(20, kMail, QStringLiteral("Mail")));
    workspace.setFrontmost(10);
    fakes::FakeTicker ticker;
    fakes::FakeSoundPlayer sound;
    fakes::FakeWatchdogAgent watchdog;
    fakes::FakeScriptRunner scripts;
    fakes::FakeProcessLauncher launcher;
    // No end marks: nothing of the test is noted outside its own folder.
    SessionController engine(
        {data, clock, workspace, ticker, sound, watchdog, scripts, launcher, {}, QList<EndMarks::Place>{}, nullptr});
    engine.start(makeProfile(SessionMode::pomodoro, {kEditor}), QString());
    for (int s = 1; s <= 600; ++s) {
        clock.set(kT0 + s);
        ticker.fire();
    }
    EXPECT_EQ(workspace.hides, 601); // still asked every pass
    // In sight all along, since before the session: never a reach.
    EXPECT_EQ(engine.session()->attempts, 0);
    QFile log(store.path(dataFile::eventsLog()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().count("hid org.gnome.Evolution"), 1);
    EXPECT_EQ(engine.session()->hiddenBundleIDs, QStringList{kMail});

    // Brought to the front by the user, it is a fresh hide again.
    clock.advance(1);
    workspace.simulateActivation(20);
    workspace.deliverNotices();
    log.seek(0);
    EXPECT_EQ(log.readAll().count("hid org.gnome.Evolution"), 2);
}

// At the end every hidden application comes back, each brought forward on its way; the
// application the user was in takes the front back after the last of them.
TEST_F(EnforcementTest, TheEndBringsHiddenAppsBackAndTheUserKeepsTheFront)
{
    workspace.addApp(makeApp(21, kGame, QStringLiteral("Chess")));
    startAt0(makeProfile(SessionMode::deep, {kEditor}));
    ASSERT_TRUE(workspace.app(20)->isHidden && workspace.app(21)->isHidden);
    tickAt(10);
    workspace.clearRequests();

    tickAt(180 * kMin);
    ASSERT_EQ(overlayKind(), OverlayState::Kind::finished);
    EXPECT_FALSE(workspace.app(20)->isHidden);
    EXPECT_FALSE(workspace.app(21)->isHidden);
    const QList<fakes::FakeWorkspace::Request> requests = workspace.requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.last(), (fakes::FakeWorkspace::Request{Req::activate, 10, kEditor}));
    EXPECT_EQ(workspace.frontmostApplication()->pid, 10);
}

TEST_F(EnforcementTest, AtTheEndWithNothingInFrontNothingIsBroughtForward)
{
    startAt0(makeProfile(SessionMode::deep, {kEditor}));
    tickAt(10);
    workspace.setFrontmost(0);
    workspace.clearRequests();
    tickAt(180 * kMin);
    ASSERT_EQ(overlayKind(), OverlayState::Kind::finished);
    EXPECT_FALSE(workspace.app(20)->isHidden);
    EXPECT_TRUE(workspace.requests(Req::activate).isEmpty());
}

TEST_F(EnforcementTest, AWindowTakenOffTheScreenInPlaceOfAHideIsLogged)
{
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));
    workspace.simulateWithdrawn(20);
    workspace.deliverNotices();
    EXPECT_EQ(countLog(QStringLiteral("unmapped org.gnome.Evolution: the window manager would not minimise it")), 1);
    EXPECT_EQ(engine->session()->attempts, 0);
}

// A compositor with no way to take a window off the screen refuses each pass's hide again:
// the log says so once, and the window in sight is no reach.
TEST_F(EnforcementTest, AWindowKeptInSightIsLoggedOnce)
{
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));
    for (int pass = 0; pass < 3; ++pass) {
        workspace.simulateKeptInSight(20);
        workspace.deliverNotices();
    }
    EXPECT_EQ(countLog(QStringLiteral("kept in sight org.gnome.Evolution: the window manager would not minimise it")),
              1);
    EXPECT_EQ(engine->session()->attempts, 0);
}
