// Picking up a session saved by a process that was killed.

#include "app/data_notice.h"
#include "core/deep_config.h"
#include "core/durable_file.h"
#include "core/schedule.h"
#include "core/segment.h"
#include "tests/app/engine_fixture.h"
#include "tests/app/resume_fixture.h"
#include "tests/support/copy_on_write_disk.h"
#include "tests/support/read_only_mount.h"
#include "tests/support/session_records.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace engine_test;

// With no saved file, the resume is still more than a no-op: it asks for the watchdog's removal
// once, and leaves the log and the began callback untouched.
TEST_F(ResumeTest, NothingSavedRemovesTheWatchdog)
{
    EXPECT_FALSE(engine->resumeIfNeeded());
    EXPECT_EQ(watchdog.calls, QList<fakes::FakeWatchdogAgent::Call>{fakes::FakeWatchdogAgent::Call::remove});
    EXPECT_FALSE(engine->isActive());
    EXPECT_TRUE(logLines().isEmpty());
    EXPECT_TRUE(began.isEmpty());
}

// Three contents go through the same path: broken JSON, an empty file, and a well-formed session
// with no segments. Each must leave neither a running session nor a file that the next start would
// read again.
TEST_F(ResumeTest, UnreadableOrEmptyPlanIsDropped)
{
    for (const QByteArray &content : {QByteArray("{not json"), QByteArray()}) {
        QFile f(store->path(dataFile::activeSession()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        EXPECT_FALSE(engine->resumeIfNeeded());
        EXPECT_FALSE(sessionFileExists());
    }
    // The helper has already written a usable session here; the save two lines down replaces it
    // with the one whose plan is empty.
    ActiveSession empty = saveSession(SessionMode::pomodoro);
    empty.segments.clear();
    store->save(empty, dataFile::activeSession());
    EXPECT_FALSE(engine->resumeIfNeeded());
    EXPECT_FALSE(sessionFileExists());
    EXPECT_FALSE(engine->isActive());
    // One removal per resume: two from the loop and one for the empty plan.
    EXPECT_EQ(watchdog.calls.size(), 3);
    EXPECT_FALSE(watchdog.installed);
}

// An unreadable session file is renamed aside with its bytes intact, told to the user once, and
// the windows it hid are shown again, as precisely as the readable part of the file allows.
TEST_F(ResumeTest, UnreadableSessionIsKeptAsideToldAndWhatItHidComesBack)
{
    const QString kNotes = QStringLiteral("org.gnome.Notes");
    QUuid emptyPlanID;
    // The bytes of a session that parses but has no segments. Building them also leaves a file in
    // the store, which each case below overwrites, and yields the id that the room put further
    // down is named after.
    const QByteArray emptyPlan = [&] {
        ActiveSession s = saveSession(SessionMode::pomodoro, {kMail});
        s.segments.clear();
        emptyPlanID = s.id;
        return QJsonDocument(toJson(s).toObject()).toJson();
    }();
    const struct {
        const char *name;
        QByteArray content;
        bool notesBack; // nothing says what was hidden: everything hidden comes back
    } cases[] = {
        {"not json", "{not json", true},
        {"empty", "", true},
        {"a record of the wrong shape", R"({"id":7,"hiddenBundleIDs":["org.gnome.Evolution"]})", false},
        {"a plan with nothing in it", emptyPlan, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A file set aside by the previous case would make the count of kept files two instead of
        // one.
        QDir folder(store->directory());
        for (const QString &aside : folder.entryList({"active-session.json.unreadable-*"}))
            folder.remove(aside);
        // The engine and the data work on the store, so they go before it is replaced, and are
        // built again in the opposite order.
        engine.reset();
        data.reset();
        store = std::make_unique<JSONStore>(dir.path(), clock);
        data = std::make_unique<AppData>(*store, clock);
        makeEngine();
        workspace.setApps(
            {makeApp(kSelfPid, SessionController::selfBundleID()), makeApp(20, kMail), makeApp(21, kNotes)});
        workspace.hide(*workspace.app(20));
        // Notes is in no list of hidden applications, so it tells a blanket unhide from one that
        // follows the file's list.
        workspace.hide(*workspace.app(21));
        {
            // The inner scope closes the file, so its content is written out before the engine
            // reads it.
            QFile f(store->path(dataFile::activeSession()));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        // The room set aside at its start goes with it.
        put(store->path(dataFile::endedSessionRoom(emptyPlanID)), "[]" + QByteArray(500, ' '));

        EXPECT_FALSE(engine->resumeIfNeeded());
        EXPECT_FALSE(engine->isActive());
        EXPECT_FALSE(sessionFileExists());
        EXPECT_EQ(store->names(dataFile::endedSessionRooms()), QStringList{});
        const QStringList kept = folder.entryList({"active-session.json.unreadable-*"});
        ASSERT_EQ(kept.size(), 1);
        QFile copy(folder.filePath(kept.first()));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        // What is set aside is the file as it was found, byte for byte, and not a repaired or
        // rewritten form.
        EXPECT_EQ(copy.readAll(), c.content);
        EXPECT_EQ(data->takeNotices(),
                  (QList<DataNotice>{{DataNotice::Kind::sessionUnreadable, dataFile::activeSession(), kept.first()}}));
        EXPECT_FALSE(workspace.app(20)->isHidden);
        // In the wrong-shape case the id is a number, yet the list of hidden applications can
        // still be read: Mail comes back and Notes stays hidden. With broken JSON there is no
        // list, so both come back.
        EXPECT_EQ(workspace.app(21)->isHidden, !c.notesBack);
        EXPECT_FALSE(workspace.app(kSelfPid)->isHidden);
        EXPECT_TRUE(data->history().isEmpty());
        EXPECT_FALSE(watchdog.installed);
    }
}

// A resume in the middle of the plan takes the session over unchanged, finds the segment from the
// clock, and stays silent: it logs the segment but plays no sound and shows no shield.
TEST_F(ResumeTest, RunningSessionCarriesOnWhereThePlanStands)
{
    const ActiveSession saved = saveSession(SessionMode::pomodoro);
    clock.set(kT0 + 40 * kMin); // the second work block
    ASSERT_TRUE(engine->resumeIfNeeded());
    EXPECT_EQ(engine->session(), saved);
    // Work runs from 0 to 25 minutes and the break to 30, so minute 40 falls into the segment with
    // index 2, which lasts until 55.
    EXPECT_EQ(engine->status()->segmentIndex, 2);
    EXPECT_EQ(logLines(), (QStringList{QStringLiteral("segment 2 work"), QStringLiteral("session resumed")}));
    EXPECT_EQ(overlayKind(), OverlayState::Kind::none);
    EXPECT_TRUE(sound.played.isEmpty());
    EXPECT_TRUE(ticker.isActive());
    EXPECT_TRUE(watchdog.installed);
    ASSERT_EQ(began.size(), 1);
    EXPECT_EQ(began.first(), saved);
    // A resume neither focuses anything nor runs the Focus-on shortcut.
    EXPECT_TRUE(workspace.requests(Req::activate).isEmpty());
    EXPECT_TRUE(launcher.launches.isEmpty());

    // Three quiet seconds after the resume.
    workspace.addApp(makeApp(20, kMail, QStringLiteral("Mail")));
    // At 2.9 seconds the activation is not counted and the attempts stay at the 2 the saved
    // session came with. A further 0.1 reaches the three seconds, and the same activation makes
    // them 3.
    clock.advance(2.9);
    workspace.simulateActivation(20);
    workspace.deliverNotices();
    EXPECT_EQ(engine->session()->attempts, 2);
    clock.advance(0.1);
    workspace.simulateActivation(20);
    workspace.deliverNotices();
    EXPECT_EQ(engine->session()->attempts, 3);
}

// The first locked break of a deep plan runs from minute 60 to 65, so a relaunch at 62 must put
// its shield up without waiting for a segment change.
TEST_F(ResumeTest, RelaunchIntoALockedBreakShowsItsShieldAtOnce)
{
    saveSession(SessionMode::deep);
    clock.set(kT0 + 62 * kMin);
    ASSERT_TRUE(engine->resumeIfNeeded());
    EXPECT_EQ(overlayKind(), OverlayState::Kind::lockedBreak);
    EXPECT_TRUE(sound.played.isEmpty());
    // The next work block is announced as work after a locked break.
    tickAt(65 * kMin);
    // No back-to-work screen here: that one follows a free break, while a locked break leads
    // straight back to work.
    EXPECT_EQ(overlayKind(), OverlayState::Kind::none);
}

TEST_F(ResumeTest, RelaunchIntoAFreeBreakIsQuiet)
{
    saveSession(SessionMode::pomodoro);
    clock.set(kT0 + 27 * kMin); // two minutes into the first short break
    ASSERT_TRUE(engine->resumeIfNeeded());
    EXPECT_EQ(engine->status()->kind, SegmentKind::shortBreak);
    EXPECT_EQ(overlayKind(), OverlayState::Kind::none);
    // The final overlay alone would not show a shield that came up and went away again, so each
    // overlay the engine handed out is checked.
    for (const OverlayState &s : overlayCalls)
        EXPECT_EQ(s.kind, OverlayState::Kind::none);
    EXPECT_TRUE(sound.played.isEmpty());
    EXPECT_TRUE(workspace.requests(Req::hide).isEmpty());
}

// These plans are valid JSON and load without trouble, so it is the segment lengths that must be
// refused. Running them would give a session with no reachable end or with time going backwards.
TEST_F(ResumeTest, PlanNoProfileCouldMakeIsSetAsideNotRun)
{
    // Each length is a finite double, but their sum overflows to infinity. In the second plan the
    // negative break makes the total negative.
    const QList<Segment> plans[] = {
        {{SegmentKind::work, 1e308}, {SegmentKind::work, 1e308}}, // never ends
        {{SegmentKind::work, 25 * kMin}, {SegmentKind::shortBreak, -1e9}},
    };
    for (const QList<Segment> &plan : plans) {
        SCOPED_TRACE(plan.size());
        ActiveSession s = saveSession(SessionMode::pomodoro);
        s.segments = plan;
        ASSERT_TRUE(store->save(s, dataFile::activeSession()));
        clock.set(kT0 + 10 * kMin);
        EXPECT_FALSE(engine->resumeIfNeeded());
        EXPECT_FALSE(engine->isActive());
        EXPECT_FALSE(sessionFileExists());
        EXPECT_TRUE(data->history().isEmpty());
        QDir folder(store->directory());
        for (const QString &aside : folder.entryList({"active-session.json.unreadable-*"}))
            folder.remove(aside);
    }
    // The log runs on through both rounds, so one line for each plan makes two.
    EXPECT_EQ(countLogStarting(QStringLiteral("kept unreadable active-session.json")), 2);
}

// A plan that ended while no process ran is recorded as completed at the relaunch. The summary and
// its sound come only when less than 300 seconds have passed since the planned end: 299.9 still
// shows it, 300 does not.
TEST_F(ResumeTest, OverdueSessionIsRecordedWithOrWithoutSummary)
{
    const double plan = 130 * kMin;
    struct Case {
        double late;
        bool summary;
    } cases[] = {{0, true}, {299, true}, {299.9, true}, {300, false}, {3600, false}};
    for (const Case &c : cases) {
        makeEngine();
        // The history is emptied for each case, so that a size of one means this case's record.
        data->setHistory({});
        sound.played.clear();
        engine->setOverlay(OverlayState::none());
        saveSession(SessionMode::pomodoro, {kMail});
        workspace.addApp(makeApp(20, kMail));
        workspace.hide(*workspace.app(20));
        clock.set(kT0 + plan + c.late);
        EXPECT_FALSE(engine->resumeIfNeeded()) << c.late;
        EXPECT_FALSE(engine->isActive()) << c.late;
        ASSERT_EQ(data->history().size(), 1) << c.late;
        const SessionRecord &r = data->history().first();
        EXPECT_EQ(r.outcome, SessionOutcome::completed);
        // The record ends where the plan ended, at 130 minutes, however late the relaunch was.
        EXPECT_EQ(r.endedAt, kT0 + plan) << c.late;
        EXPECT_EQ(r.attempts, 2);
        EXPECT_EQ(r.returns, 1);
        EXPECT_EQ(overlayKind() == OverlayState::Kind::finished, c.summary) << c.late;
        EXPECT_EQ(sound.played.size(), c.summary ? 1 : 0) << c.late;
        EXPECT_FALSE(sessionFileExists());
        EXPECT_FALSE(watchdog.installed);
        EXPECT_FALSE(workspace.app(20)->isHidden);
        // A session that is finished during the resume is never announced as begun.
        EXPECT_TRUE(began.isEmpty());
        EXPECT_FALSE(ticker.isActive());
    }
}

TEST_F(ResumeTest, SessionRecordedBeforeAKillIsNotRecordedAgain)
{
    // The earlier process wrote the record, then died before removing the session file.
    const ActiveSession saved = saveSession(SessionMode::pomodoro, {kMail});
    clock.set(kT0 + 20 * kMin);
    // The record is built from the saved session and so carries its id, which is how the resume
    // can tell that the end is already known.
    data->prependHistory(SessionRecord(saved, clock.now(), SessionOutcome::aborted, QStringLiteral("had to leave")));
    workspace.addApp(makeApp(20, kMail));
    workspace.hide(*workspace.app(20));

    EXPECT_FALSE(engine->resumeIfNeeded());
    EXPECT_FALSE(engine->isActive());
    ASSERT_EQ(data->history().size(), 1);
    EXPECT_EQ(data->history().first().outcome, SessionOutcome::aborted);
    EXPECT_FALSE(sessionFileExists());
    EXPECT_FALSE(watchdog.installed);
    EXPECT_FALSE(workspace.app(20)->isHidden);
    EXPECT_EQ(overlayKind(), OverlayState::Kind::none);
    EXPECT_TRUE(began.isEmpty());

    // Nor when the plan is over by the relaunch.
    store->save(saved, dataFile::activeSession());
    // One minute past the planned end would otherwise record a completed session and show its
    // summary.
    clock.set(kT0 + 131 * kMin);
    EXPECT_FALSE(engine->resumeIfNeeded());
    EXPECT_EQ(data->history().size(), 1);
}

// Two copies ran one session for a moment, or a record came back from a backup: a session
// whose record the history holds already is finished without a second record, and its
// saved file and the hidden windows are cleaned up all the same.
TEST_F(ResumeTest, SessionTheHistoryHoldsAlreadyIsNotRecordedAgainAtItsFinish)
{
    const ActiveSession saved = saveSession(SessionMode::pomodoro, {kMail});
    workspace.addApp(makeApp(20, kMail));
    workspace.hide(*workspace.app(20));
    clock.set(kT0 + 40 * kMin);
    ASSERT_TRUE(engine->resumeIfNeeded());
    // Its end and reason differ from both finishes below, so the comparison with it shows that
    // neither replaced or altered it.
    const SessionRecord earlier(saved, kT0 + 45 * kMin, SessionOutcome::aborted, QStringLiteral("had to leave"));
    data->prependHistory(earlier);

    for (const bool early : {true, false}) {
        SCOPED_TRACE(early);
        if (early) {
            engine->beginEmergencyExit();
            // The exit can be confirmed once its wait is over, so the clock moves exactly to the
            // end that the overlay gives.
            clock.advance(engine->overlay().waitUntil - clock.now());
            engine->confirmEmergencyExit(QStringLiteral("an urgent call came in"));
        } else {
            // The same session once more, as far as the engine can tell, to its planned end.
            workspace.hide(*workspace.app(20));
            clock.set(kT0 + 60 * kMin);
            // Calling begin directly keeps the saved id; a normal start would make a new session,
            // which the history does not hold.
            engine->begin(saved);
            ASSERT_TRUE(engine->isActive());
            tickAt(131 * kMin);
        }
        EXPECT_FALSE(engine->isActive());
        ASSERT_EQ(data->history().size(), 1);
        EXPECT_EQ(data->history().first(), earlier);
        EXPECT_FALSE(sessionFileExists());
        EXPECT_FALSE(workspace.app(20)->isHidden);
    }
}

// A kill while an end mark was written left the mark's new file outside the data folder. A
// start removes it once it is older than any write, as it removes the data folder's, and
// still records the end whose mark is whole.
TEST_F(ResumeTest, AStartRemovesTheNewFileOfAnEndMarkCutShort)
{
    const SessionRecord marked = testRecords::record(QStringLiteral("Reading"), kT0, 1500, 1);
    ASSERT_FALSE(EndMarks(endMarkPlaces, clock).keep(marked).paths.isEmpty());
    // The name is that of a room with a random suffix, the form a new file has before it is
    // renamed into place.
    const QString cut = endMarkPlaces.first().folder + QLatin1Char('/')
                        + dataFile::endedSessionRoom(QUuid::createUuid()) + QStringLiteral(".k9Lm2Q");
    put(cut, QByteArray(5 * 1024, '['));
    QFile file(cut);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Ten minutes back is counted from the system's date, not from the test clock, because this is
    // a real file time.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-10 * 60), QFileDevice::FileModificationTime));
    file.close();

    relaunch();
    EXPECT_FALSE(engine->resumeIfNeeded());
    EXPECT_FALSE(QFile::exists(cut));
    EXPECT_EQ(countLog(QStringLiteral("removed 1 temporary files of end marks left by an earlier stop")), 1);
    ASSERT_EQ(data->history().size(), 1);
    // The whole mark lay in the same places as the cut file, and its end still reached the
    // history.
    EXPECT_EQ(data->history().first().id, marked.id);
}
