// Picking up a session saved by a process that was killed.

#include "tests/app/engine_fixture.h"
#include "tests/support/write_limits.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace engine_test;

namespace {

constexpr double kMin = 60;
const QString kEditor = QStringLiteral("org.gnome.TextEditor");
const QString kMail = QStringLiteral("org.gnome.Evolution");

class ResumeTest : public EngineTest {
protected:
    // A session saved by an earlier process that started at kT0.
    ActiveSession saveSession(SessionMode mode, const QStringList &hidden = {})
    {
        Profile p = makeProfile(mode, {kEditor});
        ActiveSession s(p.name, mode, QStringLiteral("goal"), kT0, p.segments(), {kEditor}, {});
        s.attempts = 2;
        s.returns = 1;
        s.hiddenBundleIDs = hidden;
        EXPECT_TRUE(store->save(s, dataFile::activeSession()));
        return s;
    }
};

} // namespace

TEST_F(ResumeTest, NothingSavedRemovesTheWatchdog)
{
    EXPECT_FALSE(engine->resumeIfNeeded());
    EXPECT_EQ(watchdog.calls, QList<fakes::FakeWatchdogAgent::Call>{fakes::FakeWatchdogAgent::Call::remove});
    EXPECT_FALSE(engine->isActive());
    EXPECT_TRUE(logLines().isEmpty());
    EXPECT_TRUE(began.isEmpty());
}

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
    ActiveSession empty = saveSession(SessionMode::pomodoro);
    empty.segments.clear();
    store->save(empty, dataFile::activeSession());
    EXPECT_FALSE(engine->resumeIfNeeded());
    EXPECT_FALSE(sessionFileExists());
    EXPECT_FALSE(engine->isActive());
    EXPECT_EQ(watchdog.calls.size(), 3);
    EXPECT_FALSE(watchdog.installed);
}

TEST_F(ResumeTest, UnreadableSessionIsKeptAsideToldAndWhatItHidComesBack)
{
    const QString kNotes = QStringLiteral("org.gnome.Notes");
    const QByteArray emptyPlan = [&] {
        ActiveSession s = saveSession(SessionMode::pomodoro, {kMail});
        s.segments.clear();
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
        QDir folder(store->directory());
        for (const QString &aside : folder.entryList({"active-session.json.unreadable-*"}))
            folder.remove(aside);
        engine.reset();
        data.reset();
        store = std::make_unique<JSONStore>(dir.path(), clock);
        data = std::make_unique<AppData>(*store, clock);
        makeEngine();
        workspace.setApps({makeApp(kSelfPid, SessionController::selfBundleID()), makeApp(20, kMail), makeApp(21, kNotes)});
        workspace.hide(*workspace.app(20));
        workspace.hide(*workspace.app(21));
        {
            QFile f(store->path(dataFile::activeSession()));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }

        EXPECT_FALSE(engine->resumeIfNeeded());
        EXPECT_FALSE(engine->isActive());
        EXPECT_FALSE(sessionFileExists());
        const QStringList kept = folder.entryList({"active-session.json.unreadable-*"});
        ASSERT_EQ(kept.size(), 1);
        QFile copy(folder.filePath(kept.first()));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), c.content);
        EXPECT_EQ(data->takeNotices(),
                  (QList<DataNotice>{{DataNotice::Kind::sessionUnreadable, dataFile::activeSession(), kept.first()}}));
        EXPECT_FALSE(workspace.app(20)->isHidden);
        EXPECT_EQ(workspace.app(21)->isHidden, !c.notesBack);
        EXPECT_FALSE(workspace.app(kSelfPid)->isHidden);
        EXPECT_TRUE(data->history().isEmpty());
        EXPECT_FALSE(watchdog.installed);
    }
}

TEST_F(ResumeTest, RunningSessionCarriesOnWhereThePlanStands)
{
    const ActiveSession saved = saveSession(SessionMode::pomodoro);
    clock.set(kT0 + 40 * kMin); // the second work block
    ASSERT_TRUE(engine->resumeIfNeeded());
    EXPECT_EQ(engine->session(), saved);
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
    clock.advance(2.9);
    workspace.simulateActivation(20);
    workspace.deliverNotices();
    EXPECT_EQ(engine->session()->attempts, 2);
    clock.advance(0.1);
    workspace.simulateActivation(20);
    workspace.deliverNotices();
    EXPECT_EQ(engine->session()->attempts, 3);
}

TEST_F(ResumeTest, RelaunchIntoALockedBreakShowsItsShieldAtOnce)
{
    saveSession(SessionMode::deep);
    clock.set(kT0 + 62 * kMin);
    ASSERT_TRUE(engine->resumeIfNeeded());
    EXPECT_EQ(overlayKind(), OverlayState::Kind::lockedBreak);
    EXPECT_TRUE(sound.played.isEmpty());
    // The next work block is announced as work after a locked break.
    tickAt(65 * kMin);
    EXPECT_EQ(overlayKind(), OverlayState::Kind::none);
}

TEST_F(ResumeTest, RelaunchIntoAFreeBreakIsQuiet)
{
    saveSession(SessionMode::pomodoro);
    clock.set(kT0 + 27 * kMin); // two minutes into the first short break
    ASSERT_TRUE(engine->resumeIfNeeded());
    EXPECT_EQ(engine->status()->kind, SegmentKind::shortBreak);
    EXPECT_EQ(overlayKind(), OverlayState::Kind::none);
    for (const OverlayState &s : overlayCalls)
        EXPECT_EQ(s.kind, OverlayState::Kind::none);
    EXPECT_TRUE(sound.played.isEmpty());
    EXPECT_TRUE(workspace.requests(Req::hide).isEmpty());
}

TEST_F(ResumeTest, PlanNoProfileCouldMakeIsSetAsideNotRun)
{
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
    EXPECT_EQ(countLogStarting(QStringLiteral("kept unreadable active-session.json")), 2);
}

TEST_F(ResumeTest, SessionWhoseRecordCouldNotBeSavedIsRecordedAtTheNextLaunch)
{
    // The history is read as the program starts (before the folder below appears); a folder
    // found in its place then makes every save fail.
    EXPECT_TRUE(data->history().isEmpty());
    ASSERT_TRUE(QDir(store->directory()).mkdir(dataFile::history()));
    saveSession(SessionMode::pomodoro);
    clock.set(kT0 + 131 * kMin);
    EXPECT_FALSE(engine->resumeIfNeeded());
    EXPECT_FALSE(engine->isActive());
    EXPECT_TRUE(sessionFileExists()) << "the only copy of the session would be gone";
    EXPECT_EQ(countLog(QStringLiteral("kept active-session.json until the session is recorded")), 1);

    // The next launch, with the history writable again.
    ASSERT_TRUE(QDir(store->directory()).rmdir(dataFile::history()));
    engine.reset();
    data.reset();
    data = std::make_unique<AppData>(*store, clock);
    makeEngine();
    EXPECT_FALSE(engine->resumeIfNeeded());
    ASSERT_EQ(data->history().size(), 1);
    EXPECT_FALSE(sessionFileExists());
    const auto saved = store->load<QList<SessionRecord>>(dataFile::history());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), 1);
}

TEST_F(ResumeTest, SessionEndingOnAFullDiskIsRecordedOnceSpaceReturns)
{
    const ActiveSession earlier(QStringLiteral("earlier"), SessionMode::deep, QString(), 0, Schedule::deep(DeepConfig()), {}, {});
    ASSERT_TRUE(data->prependHistory(SessionRecord(earlier, 60, SessionOutcome::aborted, std::nullopt)));
    const QByteArray historyBefore = [&] {
        QFile f(store->path(dataFile::history()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));
    ASSERT_TRUE(sessionFileExists());
    {
        // The disk fills up while the session runs; it ends with nowhere to write its record.
        FileSizeLimit full(16);
        tickAt(131 * kMin);
    }
    EXPECT_FALSE(engine->isActive());
    ASSERT_EQ(data->history().size(), 2) << "the record stays in memory";
    QFile history(store->path(dataFile::history()));
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    EXPECT_EQ(history.readAll(), historyBefore) << "the old history is whole";
    history.close();
    EXPECT_TRUE(sessionFileExists()) << "the session stays pending";
    EXPECT_TRUE(data->hasUnsaved());

    // Space returns: the record goes to disk, and the session's own file goes after it.
    data->retryUnsaved();
    EXPECT_FALSE(data->hasUnsaved());
    const auto saved = store->load<QList<SessionRecord>>(dataFile::history());
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 2);
    EXPECT_EQ(saved->first().profileName, QStringLiteral("Writing"));
    EXPECT_FALSE(sessionFileExists());
}

TEST_F(ResumeTest, SessionEndedOnAFullDiskIsRecordedOnceAsEndedAfterAQuit)
{
    // However many launches pass before the history can be written again, the session is
    // never run again and is recorded once, as it ended.
    for (const int launchesWhileFull : {0, 1, 2}) {
        SCOPED_TRACE(launchesWhileFull);
        engine.reset();
        data.reset();
        QDir(store->directory()).removeRecursively();
        store = std::make_unique<JSONStore>(dir.path(), clock);
        data = std::make_unique<AppData>(*store, clock);
        makeEngine();
        watchdog.calls.clear();
        workspace.setApps({makeApp(kSelfPid, SessionController::selfBundleID()), makeApp(20, kMail, QStringLiteral("Mail"))});
        workspace.setFrontmost(kSelfPid);

        startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));
        tickAt(60); // Mail is hidden
        ASSERT_TRUE(workspace.app(20)->isHidden);
        const qint64 room = QFileInfo(store->path(dataFile::endedSession())).size();
        ASSERT_GT(room, 0) << "room for the record is set aside at the start";
        began.clear();

        const QString reason = QStringLiteral("the building is being evacuated");
        // The history cannot be written (a folder in its place makes every save fail).
        EXPECT_TRUE(data->history().isEmpty());
        ASSERT_TRUE(QDir(store->directory()).mkdir(dataFile::history()));
        clock.set(kT0 + 10 * kMin);
        engine->beginEmergencyExit();
        clock.advance(60);
        engine->confirmEmergencyExit(reason);
        ASSERT_FALSE(engine->isActive());
        EXPECT_TRUE(data->hasUnsaved());
        EXPECT_EQ(QFileInfo(store->path(dataFile::endedSession())).size(), room) << "written in its room";
        EXPECT_FALSE(workspace.app(20)->isHidden);
        workspace.hide(*workspace.app(20)); // as the desktop restores it at the next login

        for (int launch = 0; launch <= launchesWhileFull; ++launch) {
            // Quit (or killed) before the history can be written; later launches find it so.
            engine.reset();
            data.reset();
            store = std::make_unique<JSONStore>(dir.path(), clock);
            if (launch == launchesWhileFull)
                break;
            // The folder appears only after the launch read the history, so it stays.
            ASSERT_TRUE(QDir(store->directory()).rmdir(dataFile::history()));
            data = std::make_unique<AppData>(*store, clock);
            EXPECT_TRUE(data->history().isEmpty());
            ASSERT_TRUE(QDir(store->directory()).mkdir(dataFile::history()));
            makeEngine();
            EXPECT_FALSE(engine->resumeIfNeeded());
            EXPECT_FALSE(engine->isActive());
            EXPECT_TRUE(data->hasUnsaved());
            EXPECT_TRUE(began.isEmpty());
            EXPECT_FALSE(workspace.app(20)->isHidden);
            workspace.hide(*workspace.app(20));
        }

        ASSERT_TRUE(QDir(store->directory()).rmdir(dataFile::history()));
        data = std::make_unique<AppData>(*store, clock);
        makeEngine();
        EXPECT_FALSE(engine->resumeIfNeeded()) << "an ended session never runs again";
        EXPECT_FALSE(engine->isActive());
        EXPECT_TRUE(began.isEmpty());
        EXPECT_FALSE(watchdog.installed);
        EXPECT_FALSE(workspace.app(20)->isHidden);
        EXPECT_FALSE(sessionFileExists());
        EXPECT_FALSE(QFile::exists(store->path(dataFile::endedSession())));
        const auto saved = store->load<QList<SessionRecord>>(dataFile::history());
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->size(), 1);
        const SessionRecord &r = saved->first();
        EXPECT_EQ(r.profileName, QStringLiteral("Writing"));
        EXPECT_EQ(r.outcome, SessionOutcome::aborted);
        EXPECT_EQ(r.endedAt, kT0 + 11 * kMin);
        EXPECT_EQ(r.exitReason, reason);
        EXPECT_EQ(r.intent, QStringLiteral("draft"));

        // And the next launch finds nothing left to do.
        makeEngine();
        EXPECT_FALSE(engine->resumeIfNeeded());
        EXPECT_EQ(store->load<QList<SessionRecord>>(dataFile::history())->size(), 1);
    }
}

TEST_F(ResumeTest, AReasonLongerThanItsRoomIsCutOnlyInTheKeptCopy)
{
    startAt0(makeProfile(SessionMode::deep, {kEditor}));
    const qint64 room = QFileInfo(store->path(dataFile::endedSession())).size();
    ASSERT_GT(room, 0);
    // Persian text, two bytes a character, and one character outside the basic plane.
    const QString reason = QString(int(room), QChar(0x0634)) + QStringLiteral("\U0001F600");
    EXPECT_TRUE(data->history().isEmpty()); // read before the folder below takes its place
    ASSERT_TRUE(QDir(store->directory()).mkdir(dataFile::history())); // every history save fails
    clock.set(kT0 + 10 * kMin);
    engine->beginEmergencyExit();
    clock.advance(600);
    engine->confirmEmergencyExit(reason);
    ASSERT_FALSE(engine->isActive());
    EXPECT_EQ(data->history().first().exitReason, reason) << "the whole reason stays in memory";
    EXPECT_EQ(QFileInfo(store->path(dataFile::endedSession())).size(), room);
    const auto kept = store->load<QList<SessionRecord>>(dataFile::endedSession());
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 1);
    ASSERT_TRUE(kept->first().exitReason);
    EXPECT_FALSE(kept->first().exitReason->isEmpty());
    EXPECT_TRUE(reason.startsWith(*kept->first().exitReason));
}

TEST_F(ResumeTest, OverdueSessionIsRecordedWithOrWithoutSummary)
{
    const double plan = 130 * kMin;
    struct Case {
        double late;
        bool summary;
    } cases[] = {{0, true}, {299, true}, {299.9, true}, {300, false}, {3600, false}};
    for (const Case &c : cases) {
        makeEngine();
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
        EXPECT_EQ(r.endedAt, kT0 + plan) << c.late;
        EXPECT_EQ(r.attempts, 2);
        EXPECT_EQ(r.returns, 1);
        EXPECT_EQ(overlayKind() == OverlayState::Kind::finished, c.summary) << c.late;
        EXPECT_EQ(sound.played.size(), c.summary ? 1 : 0) << c.late;
        EXPECT_FALSE(sessionFileExists());
        EXPECT_FALSE(watchdog.installed);
        EXPECT_FALSE(workspace.app(20)->isHidden);
        EXPECT_TRUE(began.isEmpty());
        EXPECT_FALSE(ticker.isActive());
    }
}

TEST_F(ResumeTest, SessionRecordedBeforeAKillIsNotRecordedAgain)
{
    // The earlier process wrote the record, then died before removing the session file.
    const ActiveSession saved = saveSession(SessionMode::pomodoro, {kMail});
    clock.set(kT0 + 20 * kMin);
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
    const SessionRecord earlier(saved, kT0 + 45 * kMin, SessionOutcome::aborted, QStringLiteral("had to leave"));
    data->prependHistory(earlier);

    for (const bool early : {true, false}) {
        SCOPED_TRACE(early);
        if (early) {
            engine->beginEmergencyExit();
            clock.advance(engine->overlay().waitUntil - clock.now());
            engine->confirmEmergencyExit(QStringLiteral("an urgent call came in"));
        } else {
            // The same session once more, as far as the engine can tell, to its planned end.
            workspace.hide(*workspace.app(20));
            clock.set(kT0 + 60 * kMin);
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
