// Start, plan, segment changes and the finish of whole sessions.

#include "core/segment.h"
#include "core/warning_info.h"
#include "tests/app/engine_fixture.h"

#include <QSignalSpy>

using namespace engine_test;

TEST_F(EngineTest, FreshControllerIsIdle)
{
    EXPECT_FALSE(engine->session());
    EXPECT_FALSE(engine->status());
    EXPECT_FALSE(engine->isActive());
    EXPECT_EQ(engine->overlay(), OverlayState::none());
    EXPECT_FALSE(ticker.isActive());
}

// The signal and the callback follow different rules: the signal fires only when the new state
// differs from the old one, the callback on each assignment, even of an equal state.
TEST_F(EngineTest, OverlayNotifiesOnChangeButCallsBackOnEveryAssignment)
{
    QSignalSpy spy(engine.get(), &SessionController::overlayChanged);
    engine->setOverlay(OverlayState::none());
    EXPECT_EQ(spy.count(), 0);
    ASSERT_EQ(overlayCalls.size(), 1);
    EXPECT_EQ(overlayCalls.last(), OverlayState::none());

    const WarningInfo info{QStringLiteral("Mail"), 1, 10, 15};
    engine->setOverlay(OverlayState::warning(info));
    engine->setOverlay(OverlayState::warning(info));
    // The second assignment of the same warning adds no signal. Changing a single field of it
    // below does, since the states are compared by content.
    EXPECT_EQ(spy.count(), 1);
    WarningInfo later = info;
    later.pauseEndsAt = 16;
    engine->setOverlay(OverlayState::warning(later));
    EXPECT_EQ(spy.count(), 2);
    // One assignment of none, two equal warnings and one changed warning make four callbacks
    // against two signals.
    EXPECT_EQ(overlayCalls.size(), 4);
}

// A start trims the goal, copies the plan and the allow lists from the profile into the session,
// and saves it at once, so that a kill right afterwards can be resumed from the file.
TEST_F(EngineTest, StartBuildsAndSavesTheSession)
{
    QSignalSpy sessionSpy(engine.get(), &SessionController::sessionChanged);
    Profile profile =
        makeProfile(SessionMode::pomodoro, {kEditor, QStringLiteral("firefox")}, {QStringLiteral("example.com")});
    startAt0(profile, QStringLiteral("  finish chapter 3\n"));

    ASSERT_TRUE(engine->isActive());
    const ActiveSession &s = *engine->session();
    EXPECT_EQ(s.intent, QStringLiteral("finish chapter 3"));
    EXPECT_EQ(s.profileName, profile.name);
    EXPECT_EQ(s.startedAt, kT0);
    EXPECT_EQ(s.segments, profile.segments());
    EXPECT_EQ(s.allowedBundleIDs, (QStringList{kEditor, QStringLiteral("firefox")}));
    EXPECT_EQ(s.allowedDomains, QStringList{QStringLiteral("example.com")});
    EXPECT_EQ(s.attempts, 0);
    // The file must equal the live session field for field, since a resume has nothing else to go
    // by.
    EXPECT_EQ(savedSession(), s);

    ASSERT_TRUE(engine->status());
    EXPECT_EQ(engine->status()->segmentIndex, 0);
    EXPECT_EQ(engine->status()->remainingInSegment, 25 * kMin);
    EXPECT_TRUE(ticker.isActive());
    EXPECT_EQ(watchdog.calls, QList<fakes::FakeWatchdogAgent::Call>{fakes::FakeWatchdogAgent::Call::install});
    EXPECT_TRUE(watchdog.lastExtraArguments.isEmpty());
    EXPECT_TRUE(sound.played.isEmpty());
    // Four work blocks, three short breaks and a long one make eight segments. The line gives mode
    // and count but not the goal the user typed.
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("session started mode=pomodoro segments=8")});
    EXPECT_EQ(began.size(), 1);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("change"), QStringLiteral("tick")}));
    EXPECT_GE(sessionSpy.count(), 1);
    EXPECT_TRUE(launcher.launches.isEmpty()); // shortcuts are off by default

    // A second start while one runs changes nothing.
    engine->start(makeProfile(SessionMode::deep, {}), QStringLiteral("other"));
    EXPECT_EQ(engine->session()->id, s.id);
    EXPECT_EQ(began.size(), 1);
}

TEST_F(EngineTest, BlankGoalIsStoredEmpty)
{
    // Trimming leaves nothing of this text, so it is stored like a goal that was never typed.
    startAt0(makeProfile(SessionMode::deep, {}), QStringLiteral("   \t "));
    EXPECT_EQ(engine->session()->intent, QString());
    EXPECT_EQ(logLines().first(), QStringLiteral("session started mode=deep segments=5"));
}

// Walks the whole pomodoro plan at its boundaries: breaks start at minutes 25, 55, 85 and 115,
// work again at 30, 60 and 90, and the plan ends at 130.
TEST_F(EngineTest, PomodoroPlanFromStartToSummary)
{
    workspace.addApp(makeApp(10, kEditor, QStringLiteral("Text Editor")));
    // The editor is allowed and in front, which gives the engine an application to bring back when
    // the user returns to work.
    workspace.setFrontmost(10);
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));

    // The first short break: free time, no shield.
    tickAt(25 * kMin);
    EXPECT_EQ(engine->status()->kind, SegmentKind::shortBreak);
    EXPECT_EQ(logLines().last(), QStringLiteral("segment 1 shortBreak"));
    EXPECT_EQ(sound.played.last(), (fakes::FakeSoundPlayer::Played{platform::EventSound::segment, 0.4}));
    EXPECT_EQ(overlayKind(), OverlayState::Kind::none);

    // Work again after a free break asks the user to come back.
    tickAt(30 * kMin);
    EXPECT_EQ(logLines().last(), QStringLiteral("segment 2 work"));
    EXPECT_EQ(overlayKind(), OverlayState::Kind::backToWork);
    EXPECT_EQ(sound.played.size(), 2);
    engine->returnToWork();
    EXPECT_EQ(overlayKind(), OverlayState::Kind::none);
    EXPECT_EQ(engine->session()->returns, 0); // only a warning counts a return
    EXPECT_EQ(workspace.requests(Req::activate).last().pid, 10);

    // Each later round repeats the first one. The return closes the back-to-work screen before the
    // next break starts.
    tickAt(55 * kMin);
    tickAt(60 * kMin);
    engine->returnToWork();
    tickAt(85 * kMin);
    tickAt(90 * kMin);
    engine->returnToWork();
    tickAt(115 * kMin);
    EXPECT_EQ(logLines().last(), QStringLiteral("segment 7 longBreak"));
    // Cleared so that the check after the finish sees only the callbacks of the finishing tick.
    calls.clear();

    // The tick that finds the plan over finishes with the summary, late as it may be.
    tickAt(130 * kMin + 42);
    EXPECT_FALSE(engine->isActive());
    EXPECT_FALSE(engine->status());
    ASSERT_EQ(overlayKind(), OverlayState::Kind::finished);
    const SessionRecord &record = engine->overlay().record;
    EXPECT_EQ(record.outcome, SessionOutcome::completed);
    // The tick came 42 seconds late, but the record ends at the planned minute 130.
    EXPECT_EQ(record.endedAt, kT0 + 130 * kMin);
    EXPECT_EQ(record.completedRounds, 4);
    // Only work counts: 4 blocks of 25 minutes, without the 30 minutes of breaks.
    EXPECT_EQ(record.focusedSeconds, 100 * kMin);
    ASSERT_EQ(data->history().size(), 1);
    EXPECT_EQ(data->history().first(), record);
    EXPECT_EQ(sound.played.last(), (fakes::FakeSoundPlayer::Played{platform::EventSound::segment, 0.4}));
    EXPECT_EQ(logLines().last(), QStringLiteral("session ended outcome=completed attempts=0 returns=0"));
    // The segments have the indexes 0 to 7, so running past the last one must end the session and
    // not announce another segment.
    EXPECT_EQ(countLogStarting(QStringLiteral("segment 8")), 0);
    EXPECT_FALSE(sessionFileExists());
    EXPECT_EQ(watchdog.calls.last(), fakes::FakeWatchdogAgent::Call::remove);
    EXPECT_FALSE(ticker.isActive());
    EXPECT_EQ(ended.size(), 1);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("change"), QStringLiteral("tick")}));

    // The summary closes by setting the overlay back.
    engine->setOverlay(OverlayState::none());
    EXPECT_EQ(overlayCalls.last(), OverlayState::none());
}

// In a deep session the break is shielded and enforced like work, but attempts made in it are not
// counted. When it ends, the work application comes back without the user confirming anything.
TEST_F(EngineTest, DeepSessionLocksBreaksAndBringsWorkBack)
{
    workspace.addApp(makeApp(10, kEditor, QStringLiteral("Text Editor")));
    workspace.addApp(makeApp(20, kMail, QStringLiteral("Mail")));
    workspace.setFrontmost(10);
    startAt0(makeProfile(SessionMode::deep, {kEditor}));
    EXPECT_TRUE(workspace.app(20)->isHidden);
    tickAt(10);
    // Mail was hidden at the start; showing it again gives the break something to hide as it
    // begins.
    workspace.unhide(*workspace.app(20));

    tickAt(60 * kMin);
    EXPECT_EQ(overlayKind(), OverlayState::Kind::lockedBreak);
    // The hiding comes after the segment's own log line, which is why that line is looked for
    // among all lines and not as the last.
    EXPECT_EQ(logLines().last(), QStringLiteral("hid org.gnome.Evolution"));
    EXPECT_TRUE(logLines().contains(QStringLiteral("segment 1 lockedBreak")));
    // Locked breaks keep hiding but count nothing.
    workspace.simulateActivation(20);
    workspace.deliverNotices();
    EXPECT_TRUE(workspace.app(20)->isHidden);
    EXPECT_EQ(engine->session()->attempts, 0);
    EXPECT_EQ(overlayKind(), OverlayState::Kind::lockedBreak);

    // Earlier requests are dropped, so the activation found below can only come from the end of
    // the break.
    workspace.clearRequests();
    tickAt(65 * kMin);
    EXPECT_EQ(overlayKind(), OverlayState::Kind::none);
    ASSERT_FALSE(workspace.requests(Req::activate).isEmpty());
    EXPECT_EQ(workspace.requests(Req::activate).first().pid, 10);

    tickAt(180 * kMin);
    ASSERT_EQ(overlayKind(), OverlayState::Kind::finished);
    // The plan lasts 180 minutes with 10 of them in locked breaks, which leaves 170 of work.
    EXPECT_EQ(engine->overlay().record.focusedSeconds, 170 * kMin);
    // Rounds belong to the pomodoro plan, so a deep record holds no value here instead of zero.
    EXPECT_FALSE(engine->overlay().record.completedRounds);
    // Everything the session hid comes back.
    EXPECT_FALSE(workspace.app(20)->isHidden);
}

// A tick after a long gap goes straight to the segment the clock is in. Segments slept through get
// neither a log line nor a sound.
TEST_F(EngineTest, SleepOverSeveralSegmentsAnnouncesOnlyWhereItWoke)
{
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));
    tickAt(26 * kMin); // first short break
    const int before = int(sound.played.size());
    tickAt(57 * kMin); // second short break; the work block between was never seen
    EXPECT_EQ(countLogStarting(QStringLiteral("segment 2")), 0);
    EXPECT_EQ(logLines().last(), QStringLiteral("segment 3 shortBreak"));
    // From minute 26 to 57 two boundaries passed, at 30 and 55, yet one sound is played.
    EXPECT_EQ(sound.played.size(), before + 1);
    EXPECT_EQ(overlayKind(), OverlayState::Kind::none);
}

// What decides about the back-to-work screen is the last segment the engine saw, not the one
// before in the plan. Here it goes from segment 0 to segment 2, both work, and the break between
// them was never entered.
TEST_F(EngineTest, SleepFromWorkIntoWorkGivesNoBackToWorkScreen)
{
    workspace.addApp(makeApp(10, kEditor));
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));
    workspace.clearRequests();
    tickAt(31 * kMin);
    EXPECT_EQ(logLines().last(), QStringLiteral("segment 2 work"));
    EXPECT_EQ(overlayKind(), OverlayState::Kind::none);
    // The work application is still brought forward, once, as on any change into work that shows
    // no screen.
    EXPECT_EQ(workspace.requests(Req::activate).size(), 1);
}

// A segment change clears or replaces a warning, but leaves the emergency exit on screen, so that
// a user waiting in it does not lose it to a break.
TEST_F(EngineTest, SegmentChangesReplaceShieldsButNotTheEmergencyExit)
{
    workspace.addApp(makeApp(20, kMail, QStringLiteral("Mail")));
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));
    clock.set(kT0 + 10);
    workspace.simulateActivation(20);
    workspace.deliverNotices();
    ASSERT_EQ(overlayKind(), OverlayState::Kind::warning);
    tickAt(25 * kMin);
    EXPECT_EQ(overlayKind(), OverlayState::Kind::none);

    // Deep plan: the exit stays up across a locked break; sound and log still happen.
    Profile deep = makeProfile(SessionMode::deep, {kEditor});
    // This tick is past the pomodoro plan's end and finishes it. Its summary is then closed, so
    // that the deep session starts with no overlay.
    tickAt(130 * kMin);
    engine->setOverlay(OverlayState::none());
    startAt0(deep);
    clock.set(kT0 + 59 * kMin);
    engine->beginEmergencyExit();
    // A copy of the whole state, so that the comparison after the change also covers the end of
    // the wait and not just the kind of overlay.
    const OverlayState exit = engine->overlay();
    const int sounds = int(sound.played.size());
    tickAt(60 * kMin);
    EXPECT_EQ(engine->overlay(), exit);
    EXPECT_EQ(sound.played.size(), sounds + 1);
    EXPECT_EQ(logLines().last(), QStringLiteral("segment 1 lockedBreak"));
    // Leaving the exit during the break brings the break shield back.
    engine->cancelEmergencyExit();
    // The shield was held back at minute 60; cancelling works out what the current segment needs
    // instead of just clearing the overlay.
    EXPECT_EQ(overlayKind(), OverlayState::Kind::lockedBreak);
    EXPECT_EQ(logLines().last(), QStringLiteral("emergency exit cancelled"));
}

// A free break suspends enforcement altogether: nothing is hidden, closed or counted, and no
// browser is asked for its page.
TEST_F(EngineTest, FreeBreaksNeitherEnforceNorPoll)
{
    workspace.addApp(makeApp(20, kMail));
    workspace.addApp(makeApp(30, QStringLiteral("com.google.Chrome"), QStringLiteral("Chrome")));
    // Chrome is allowed here, so it is not hidden, and a work block could query it with scripts.
    startAt0(makeProfile(SessionMode::pomodoro, {QStringLiteral("com.google.Chrome")}));
    tickAt(25 * kMin);
    workspace.unhide(*workspace.app(20));
    workspace.clearRequests();
    // The runs made during work stay in the list, so the break is judged by whether this number
    // grows.
    const int runs = int(scripts.runs().size());
    // Ten ticks a second apart, all well inside the break that lasts until minute 30, give any
    // polling the chance to show.
    for (int s = 1; s <= 10; ++s)
        tickAt(25 * kMin + s);
    EXPECT_TRUE(workspace.requests(Req::hide).isEmpty());
    EXPECT_EQ(scripts.runs().size(), runs);
    // Applications launched in a free break are left alone.
    workspace.simulateLaunch(makeApp(40, QStringLiteral("org.gnome.Chess")));
    workspace.deliverNotices();
    EXPECT_TRUE(workspace.requests(Req::terminate).isEmpty());
    EXPECT_EQ(engine->session()->attempts, 0);
}

// The program runs of the fake runner (browser scripts are the other runs).
static QList<fakes::FakeScriptRunner::Run> programRuns(const fakes::FakeScriptRunner &scripts)
{
    QList<fakes::FakeScriptRunner::Run> out;
    for (const auto &run : scripts.runs()) {
        // Browser scripts and started programs share one list of runs; only the latter carry a
        // program name.
        if (!run.program.isEmpty())
            out.append(run);
    }
    return out;
}

// The configured command is split into a program and its arguments and run directly, once at the
// start and once at the finish, and only while the setting is on.
TEST_F(EngineTest, DoNotDisturbCommandsRunWithoutAShellAtStartAndFinish)
{
    startAt0(makeProfile(SessionMode::pomodoro, {}));
    tickAt(130 * kMin);
    ASSERT_FALSE(engine->isActive());
    EXPECT_TRUE(programRuns(scripts).isEmpty()); // nothing runs until the switch is on

    AppSettings settings = data->settings();
    settings.useFocusShortcuts = true;
    // The quotes keep the space in the path and the semicolon inside one word each. With no shell
    // in between, $HOME reaches the program as those five characters.
    settings.focusOnShortcut = QStringLiteral("'/opt/my tools/dnd' on \"quiet; please\" $HOME");
    data->setSettings(settings);
    clock.set(kT0 + 200 * kMin);
    engine->start(makeProfile(SessionMode::pomodoro, {}), QString());
    QList<fakes::FakeScriptRunner::Run> runs = programRuns(scripts);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].program, QStringLiteral("/opt/my tools/dnd"));
    EXPECT_EQ(runs[0].arguments,
              (QStringList{QStringLiteral("on"), QStringLiteral("quiet; please"), QStringLiteral("$HOME")}));
    EXPECT_EQ(runs[0].timeoutSeconds, SessionController::doNotDisturbTimeoutSeconds);
    // The second session started at minute 200 and its plan takes 130 minutes, so it ends at 330.
    tickAt(330 * kMin);
    ASSERT_FALSE(engine->isActive());
    runs = programRuns(scripts);
    ASSERT_EQ(runs.size(), 2);
    // Only the start command was changed above, so the finish runs the default one, which turns
    // the banners on again.
    EXPECT_EQ(runs[1].program, QStringLiteral("gsettings"));
    EXPECT_EQ(runs[1].arguments, (QStringList{QStringLiteral("set"), QStringLiteral("org.gnome.desktop.notifications"),
                                              QStringLiteral("show-banners"), QStringLiteral("true")}));
}

// At most one failure is logged for each session, with its cause but without the command or what
// it printed, since both may hold private text.
TEST_F(EngineTest, AFailingDoNotDisturbCommandIsLoggedOnceASession)
{
    AppSettings settings = data->settings();
    settings.useFocusShortcuts = true;
    // The quote is never closed, so this command cannot be split into words and fails before any
    // program runs.
    settings.focusOffShortcut = QStringLiteral("dnd 'off");
    data->setSettings(settings);
    const QString failed = QStringLiteral("do not disturb command failed");
    // Searches from the newest run backwards, because browser scripts may have been added after
    // the program. It returns false when no program ran, which the assertions around it turn into
    // a failure.
    auto finishLastProgramRun = [&](const platform::ScriptResult &result) {
        const auto runs = scripts.runs();
        for (int i = int(runs.size()) - 1; i >= 0; --i) {
            if (!runs[i].program.isEmpty())
                return scripts.finish(i, result);
        }
        return false;
    };

    platform::ScriptResult exitCodeOne;
    exitCodeOne.code = 1;
    // A recognisable text that the loop over the log below must not find.
    exitCodeOne.output = QStringLiteral("secret output");
    platform::ScriptResult timedOut;
    timedOut.timedOut = true;

    startAt0(makeProfile(SessionMode::pomodoro, {}));
    ASSERT_TRUE(finishLastProgramRun(exitCodeOne));
    EXPECT_EQ(countLog(failed + QStringLiteral(" (start): exit code 1")), 1);
    tickAt(130 * kMin); // the end command has an open quote: nothing runs, and the log stays
    EXPECT_EQ(programRuns(scripts).size(), 1);
    // The start had already failed in this session, so the failing end command adds no second
    // line.
    EXPECT_EQ(countLogStarting(failed), 1);
    for (const QString &line : logLines())
        EXPECT_FALSE(line.contains(QStringLiteral("secret")) || line.contains(QStringLiteral("gsettings")))
            << line.toStdString();

    // A new session logs its own first failure.
    clock.set(kT0 + 200 * kMin);
    engine->start(makeProfile(SessionMode::pomodoro, {}), QString());
    ASSERT_TRUE(finishLastProgramRun(timedOut));
    EXPECT_EQ(countLog(failed + QStringLiteral(" (start): timed out")), 1);
    // One line from each session: the limit starts anew with the next start.
    EXPECT_EQ(countLogStarting(failed), 2);
}

// Pins the order of a finish by checking the state from inside each callback: stop, tell that the
// session ended, record and undo, show the summary, log, then announce the change and the tick.
// Moving a step breaks a check in one of them.
TEST_F(EngineTest, FinishRunsItsStepsInOrder)
{
    workspace.addApp(makeApp(20, kMail));
    workspace.setFrontmost(kSelfPid);
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));
    ASSERT_TRUE(workspace.app(20)->isHidden);
    QStringList seen;
    // The callback receives the session with its list of hidden applications still filled, since
    // unhiding comes later.
    engine->onSessionEnded = [&](const ActiveSession &s) {
        // Stopped, but nothing recorded or undone yet.
        EXPECT_FALSE(ticker.isActive());
        EXPECT_TRUE(data->history().isEmpty());
        EXPECT_TRUE(sessionFileExists());
        EXPECT_TRUE(workspace.app(20)->isHidden);
        EXPECT_EQ(s.hiddenBundleIDs, QStringList{kMail});
        seen.append(QStringLiteral("ended"));
    };
    // By the time the summary shows, the record is in the history and the session's file, hidden
    // windows and watchdog are gone. Only the log line is still to come.
    engine->onOverlayChange = [&](const OverlayState &state) {
        EXPECT_FALSE(engine->isActive());
        EXPECT_FALSE(engine->status());
        EXPECT_EQ(data->history().size(), 1);
        EXPECT_FALSE(workspace.app(20)->isHidden);
        EXPECT_FALSE(sessionFileExists());
        EXPECT_FALSE(watchdog.installed);
        EXPECT_EQ(countLogStarting(QStringLiteral("session ended")), 0);
        seen.append(QStringLiteral("overlay"));
    };
    engine->onSessionChange = [&] {
        EXPECT_EQ(countLogStarting(QStringLiteral("session ended")), 1);
        seen.append(QStringLiteral("change"));
    };
    // The callbacks are replaced after the start, so the list collects only what the finishing
    // tick causes.
    engine->onTick = [&] { seen.append(QStringLiteral("tick")); };
    tickAt(130 * kMin);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("ended"), QStringLiteral("overlay"), QStringLiteral("change"),
                                 QStringLiteral("tick")}));
}

TEST_F(EngineTest, SecondResumeWhileRunningIsIgnored)
{
    startAt0(makeProfile(SessionMode::pomodoro, {}));
    const QUuid id = engine->session()->id;
    // The running session has a saved file, which a resume would otherwise pick up and begin a
    // second time.
    EXPECT_FALSE(engine->resumeIfNeeded());
    EXPECT_EQ(engine->session()->id, id);
    EXPECT_EQ(began.size(), 1);
    // Elsewhere a resume that returns false removes the watchdog; here it must return before that,
    // or the running session would lose it.
    EXPECT_TRUE(watchdog.installed);
}
