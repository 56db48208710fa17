// Return to work, bringing an allowed application forward, and the emergency exit.

#include "core/segment.h"
#include "tests/app/engine_fixture.h"

using namespace engine_test;

namespace {

// Used beside kEditor where a test needs a second allowed application, and so an order of
// preference between the two.
const QString kCalc = QStringLiteral("org.gnome.Calculator");

} // namespace

// Each case starts a session and checks which single focus request results. A running allowed
// application comes first, then a running file manager, and only then is an installed allowed
// application opened.
TEST_F(EngineTest, FocusWalksTheCandidateChain)
{
    struct Case {
        const char *what;
        QList<RunningApp> running;
        // Because these add up, the second case has kCalc installed while Nautilus runs, showing
        // that a running file manager beats opening an allowed application. By the third case
        // kCalc and kEditor are both installed, and kEditor wins as the first in the profile.
        QStringList installed;
        Req expectedKind;
        qint32 expectedPid; // for activate
        QString expectedID; // for open
    } cases[] = {
        // (installations add up from case to case)
        {"first allowed that runs", {makeApp(11, kCalc), makeApp(12, kCalc)}, {}, Req::activate, 11, {}},
        {"running file manager", {makeApp(13, QStringLiteral("org.gnome.Nautilus"))}, {kCalc}, Req::activate, 13, {}},
        {"open the first allowed", {}, {kEditor}, Req::open, 0, kEditor},
    };
    for (const Case &c : cases) {
        makeEngine();
        // Leaves just the engine's own application running, so a process from the previous case
        // cannot satisfy this one.
        workspace.setApps({makeApp(kSelfPid, SessionController::selfBundleID())});
        for (const RunningApp &a : c.running)
            workspace.addApp(a);
        for (const QString &id : c.installed)
            workspace.setInstalled(id, QStringLiteral("/usr/share/applications/") + id + QStringLiteral(".desktop"));
        workspace.clearRequests();
        startAt0(makeProfile(SessionMode::pomodoro, {kEditor, kCalc}));
        QList<fakes::FakeWorkspace::Request> focus;
        for (const auto &r : workspace.requests())
            if (r.kind == Req::activate || r.kind == Req::open)
                focus.append(r);
        // Exactly one request in total: the walk stops at its first match and never both activates
        // and opens.
        ASSERT_EQ(focus.size(), 1) << c.what;
        EXPECT_EQ(focus[0].kind, c.expectedKind) << c.what;
        if (c.expectedKind == Req::activate)
            EXPECT_EQ(focus[0].pid, c.expectedPid) << c.what;
        else
            EXPECT_EQ(focus[0].bundleID, c.expectedID) << c.what;
        clock.advance(60);
        engine->beginEmergencyExit();
        clock.advance(60);
        // Ends the session so that the next case can start its own. The 60 seconds after opening
        // the exit are the full pomodoro wait.
        engine->confirmEmergencyExit(QStringLiteral("next case please"));
        ASSERT_FALSE(engine->isActive()) << c.what;
    }
}

TEST_F(EngineTest, FocusWithNothingToGoToDoesNothing)
{
    // An installed file manager that does not run is not started either.
    workspace.setInstalled(QStringLiteral("org.gnome.Nautilus"),
                           QStringLiteral("/usr/share/applications/org.gnome.Nautilus.desktop"));
    startAt0(makeProfile(SessionMode::pomodoro, {}));
    EXPECT_TRUE(workspace.requests(Req::activate).isEmpty());
    EXPECT_TRUE(workspace.requests(Req::open).isEmpty());
}

TEST_F(EngineTest, FrontmostAllowedAppAtStartIsTheOneBroughtBack)
{
    workspace.addApp(makeApp(10, kEditor));
    workspace.addApp(makeApp(11, kCalc));
    workspace.addApp(makeApp(20, kMail, QStringLiteral("Mail")));
    // Process 11 is kCalc, second in the profile, so plain profile order would have picked kEditor
    // (10) instead.
    workspace.setFrontmost(11);
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor, kCalc}));
    EXPECT_EQ(workspace.requests(Req::activate).last().pid, 11);
    clock.set(kT0 + 10);
    workspace.simulateActivation(20);
    workspace.deliverNotices();
    // Drops the activation made at the start, so the one checked below can only come from
    // returnToWork().
    workspace.clearRequests();
    engine->returnToWork();
    EXPECT_EQ(workspace.requests(Req::activate).last().pid, 11);
    EXPECT_EQ(logLines().last(), QStringLiteral("returned 1"));
}

TEST_F(EngineTest, EmergencyExitWaitsByModeAndNeedsAReason)
{
    workspace.addApp(makeApp(20, kMail, QStringLiteral("Mail")));
    workspace.setFrontmost(kSelfPid);
    for (const auto &[mode, wait] : {std::pair{SessionMode::pomodoro, 60.0}, std::pair{SessionMode::deep, 180.0}}) {
        makeEngine();
        startAt0(makeProfile(mode, {kEditor}));
        ASSERT_TRUE(workspace.app(20)->isHidden);
        clock.set(kT0 + 20 * kMin);
        engine->beginEmergencyExit();
        ASSERT_EQ(overlayKind(), OverlayState::Kind::emergencyExit);
        // For the pomodoro this is 1200 + 60 = 1260 seconds after kT0, for deep mode 1200 + 180 =
        // 1380.
        EXPECT_EQ(engine->overlay().waitUntil, kT0 + 20 * kMin + wait);
        EXPECT_EQ(logLines().last(), QStringLiteral("emergency exit opened"));

        // Opening it again restarts the wait.
        clock.advance(10);
        engine->beginEmergencyExit();
        // Copied out because the overlay is replaced once the session ends, while the value is
        // still needed for endedAt below. Reopened at 1210 seconds, the pomodoro wait now runs to
        // 1270.
        const Instant until = engine->overlay().waitUntil;
        EXPECT_EQ(until, clock.now() + wait);

        // The reason is long enough here, so the one second still missing is what refuses the
        // exit.
        clock.set(until - 1);
        engine->confirmEmergencyExit(QStringLiteral("a twenty char reason"));
        EXPECT_TRUE(engine->isActive());
        EXPECT_EQ(logLines().last(), QStringLiteral("exit refused"));
        clock.set(until);
        // The wait counts as over at exactly `until`, so this refusal is due to the reason, which
        // has only nine characters once trimmed. The fifteen of the next one are enough at the
        // same instant.
        engine->confirmEmergencyExit(QStringLiteral(" 123456789 "));
        EXPECT_TRUE(engine->isActive());

        const qsizetype historyBefore = data->history().size();
        engine->confirmEmergencyExit(QStringLiteral("   tired of it now \n"));
        ASSERT_FALSE(engine->isActive());
        EXPECT_EQ(overlayKind(), OverlayState::Kind::none);
        ASSERT_EQ(data->history().size(), historyBefore + 1);
        // History is newest first, so the record just added is at the front, also in the second
        // pass when the pomodoro's record is already there.
        const SessionRecord &r = data->history().first();
        EXPECT_EQ(r.outcome, SessionOutcome::aborted);
        EXPECT_EQ(r.exitReason, QStringLiteral("tired of it now"));
        EXPECT_EQ(r.endedAt, until);
        EXPECT_EQ(logLines().last(), QStringLiteral("session ended outcome=aborted attempts=0 returns=0"));
        EXPECT_FALSE(workspace.app(20)->isHidden); // unhidden by the finish
    }
}

TEST_F(EngineTest, AbortedPomodoroCreditsOnlyFinishedWork)
{
    startAt0(makeProfile(SessionMode::pomodoro, {}));
    // Work runs 0-25 minutes, the break 25-30, and the second round starts at 30. The exit is
    // confirmed at minute 41, so its 11 minutes of unfinished work are not credited.
    clock.set(kT0 + 40 * kMin);
    engine->beginEmergencyExit();
    clock.advance(60);
    engine->confirmEmergencyExit(QStringLiteral("meeting came up"));
    const SessionRecord &r = data->history().first();
    EXPECT_EQ(r.completedRounds, 1);
    EXPECT_EQ(r.focusedSeconds, 25 * kMin);
}

TEST_F(EngineTest, ConfirmOutsideTheExitIsRefused)
{
    workspace.addApp(makeApp(20, kMail, QStringLiteral("Mail")));
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));
    clock.set(kT0 + 10 * kMin);
    workspace.simulateActivation(20);
    workspace.deliverNotices();
    // The blocked application has raised a warning. A good reason is not enough while another
    // overlay is showing, and the refusal must leave that warning in place.
    ASSERT_EQ(overlayKind(), OverlayState::Kind::warning);
    engine->confirmEmergencyExit(QStringLiteral("a perfectly long reason"));
    EXPECT_TRUE(engine->isActive());
    EXPECT_EQ(overlayKind(), OverlayState::Kind::warning);
    EXPECT_EQ(logLines().last(), QStringLiteral("exit refused"));
}

TEST_F(EngineTest, CancellingTheExitDuringWorkCountsNoReturn)
{
    workspace.addApp(makeApp(10, kEditor));
    workspace.addApp(makeApp(20, kMail, QStringLiteral("Mail")));
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));
    clock.set(kT0 + 10 * kMin);
    engine->beginEmergencyExit();
    workspace.clearRequests();
    engine->cancelEmergencyExit();
    EXPECT_EQ(overlayKind(), OverlayState::Kind::none);
    EXPECT_EQ(engine->session()->returns, 0);
    // Cancelling still brings the allowed editor forward once, although it is not counted as a
    // return.
    EXPECT_EQ(workspace.requests(Req::activate).size(), 1);
    // Attempts stay suppressed for two seconds.
    clock.advance(1.5);
    workspace.simulateActivation(20);
    workspace.deliverNotices();
    EXPECT_EQ(engine->session()->attempts, 0);
    // Exactly two seconds after the cancel the suppression is over. The total of 1 also shows that
    // the earlier activation was dropped, not postponed.
    clock.advance(0.5);
    workspace.simulateActivation(20);
    workspace.deliverNotices();
    EXPECT_EQ(engine->session()->attempts, 1);
}

TEST_F(EngineTest, CancellingTheExitDuringAFreeBreakClosesTheShields)
{
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));
    // One minute into the first break, which lasts from minute 25 to 30. The beat has to fire for
    // the engine to move on from work.
    tickAt(26 * kMin);
    engine->beginEmergencyExit();
    engine->cancelEmergencyExit();
    EXPECT_EQ(overlayKind(), OverlayState::Kind::none);
}

TEST_F(EngineTest, EndingAfterTheLastWorkCompletesWithSummary)
{
    startAt0(makeProfile(SessionMode::pomodoro, {}));
    // Four work rounds of 25 minutes and three breaks of 5 make 6900 seconds, so this is the first
    // second of the long break.
    tickAt(100 * kMin + 5 * 60 * 3 + 1); // inside the closing long break
    ASSERT_EQ(engine->status()->kind, SegmentKind::longBreak);
    // With all work done there is nothing to abort: the session ends at once as completed, with no
    // wait and no reason asked for.
    engine->beginEmergencyExit();
    ASSERT_EQ(overlayKind(), OverlayState::Kind::finished);
    EXPECT_EQ(engine->overlay().record.outcome, SessionOutcome::completed);
    EXPECT_EQ(engine->overlay().record.endedAt, clock.now());
    EXPECT_EQ(countLog(QStringLiteral("emergency exit opened")), 0);
    EXPECT_EQ(logLines().last(), QStringLiteral("session ended outcome=completed attempts=0 returns=0"));
}

TEST_F(EngineTest, CommandsWithoutASessionAreHarmless)
{
    engine->beginEmergencyExit();
    EXPECT_EQ(overlayKind(), OverlayState::Kind::none);
    engine->returnToWork();
    engine->confirmEmergencyExit(QStringLiteral("nothing to end here"));
    EXPECT_TRUE(data->history().isEmpty());
    EXPECT_TRUE(workspace.requests().isEmpty());
    // Only the confirmation leaves a log line; opening the exit and returning to work write
    // nothing without a session.
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("exit refused")});
}
