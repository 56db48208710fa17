// Picking up a session saved by a process that was killed.

#include "app/data_notice.h"
#include "core/deep_config.h"
#include "core/durable_file.h"
#include "core/schedule.h"
#include "core/segment.h"
#include "tests/app/engine_fixture.h"
#include "tests/support/copy_on_write_disk.h"
#include "tests/support/read_only_mount.h"
#include "tests/support/session_records.h"
#include "tests/support/write_limits.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

using namespace engine_test;

namespace {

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

    // The room set aside for the running session's record.
    QString room() const { return store->path(dataFile::endedSessionRoom(engine->session()->id)); }
    static QByteArray contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void put(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // A session runs from kT0 and has hidden Mail (pid 20).
    void startHidingMail()
    {
        workspace.addApp(makeApp(20, kMail, QStringLiteral("Mail")));
        workspace.setFrontmost(kSelfPid);
        startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));
        tickAt(60);
        ASSERT_TRUE(workspace.app(20)->isHidden);
    }
    // The launch finds the saved session ended: it does not run, Mail (pid 20) is back, and
    // neither the session's file nor its room is left.
    void expectEndedAtLaunch(const QString &roomPath)
    {
        EXPECT_FALSE(engine->resumeIfNeeded()) << "an ended session never runs again";
        EXPECT_FALSE(engine->isActive());
        EXPECT_TRUE(began.isEmpty());
        EXPECT_FALSE(watchdog.installed);
        EXPECT_FALSE(workspace.app(20)->isHidden);
        EXPECT_FALSE(sessionFileExists());
        EXPECT_FALSE(QFile::exists(roomPath));
    }
    // Every save of the history fails from now on: a folder takes its place (read first).
    void blockHistory()
    {
        data->history();
        ASSERT_TRUE(QDir(store->directory()).mkdir(dataFile::history()));
    }
    // The running session ends early, `minutes` after kT0, with that reason.
    void endEarly(double minutes, const QString &reason)
    {
        clock.set(kT0 + minutes * kMin);
        engine->beginEmergencyExit();
        clock.advance(600);
        engine->confirmEmergencyExit(reason);
        ASSERT_FALSE(engine->isActive());
    }
    // A new launch on `folder`: a new store, the data read again, a new engine.
    void openOn(const QString &folder)
    {
        engine.reset();
        data.reset();
        store = std::make_unique<JSONStore>(folder, clock);
        data = std::make_unique<AppData>(*store, clock);
        makeEngine();
        began.clear();
        watchdog.calls.clear();
    }
    QList<DataNotice::Kind> toldKinds()
    {
        QList<DataNotice::Kind> told;
        for (const DataNotice &n : data->takeNotices())
            told.append(n.kind);
        return told;
    }
    // The ends noted outside the data folder, in every place.
    QStringList marks() const
    {
        QStringList found;
        for (const EndMarks::Place &place : endMarkPlaces)
            for (const QString &name : QDir(place.folder).entryList(QDir::Files))
                found.append(place.folder + QLatin1Char('/') + name);
        return found;
    }
    // A new launch on the same folder: a new store, the data read again, a new engine.
    void relaunch()
    {
        engine.reset();
        data.reset();
        store = std::make_unique<JSONStore>(dir.path(), clock);
        data = std::make_unique<AppData>(*store, clock);
        makeEngine();
        began.clear();
        watchdog.calls.clear();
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
    QUuid emptyPlanID;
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
        QDir folder(store->directory());
        for (const QString &aside : folder.entryList({"active-session.json.unreadable-*"}))
            folder.remove(aside);
        engine.reset();
        data.reset();
        store = std::make_unique<JSONStore>(dir.path(), clock);
        data = std::make_unique<AppData>(*store, clock);
        makeEngine();
        workspace.setApps(
            {makeApp(kSelfPid, SessionController::selfBundleID()), makeApp(20, kMail), makeApp(21, kNotes)});
        workspace.hide(*workspace.app(20));
        workspace.hide(*workspace.app(21));
        {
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
    const ActiveSession earlier(QStringLiteral("earlier"), SessionMode::deep, QString(), 0,
                                Schedule::deep(DeepConfig()), {}, {});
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
    EXPECT_TRUE(data->hasUnsaved());
    // Not even the room set aside at its start could be written (as on a copy-on-write disk):
    // the session's file went aside, so it cannot run again. Its name keeps all the record
    // needs, so nothing is lost: the user hears only that the history is not saved.
    EXPECT_FALSE(sessionFileExists());
    ASSERT_EQ(store->names(dataFile::unrecordedSessions()).size(), 1);
    QList<DataNotice::Kind> told;
    for (const DataNotice &n : data->takeNotices())
        told.append(n.kind);
    EXPECT_EQ(told, QList{DataNotice::Kind::notSaved});
    EXPECT_TRUE(data->lostFiles().isEmpty()) << "a quit now costs nothing";

    // Space returns: the record goes to disk, and the session's own file goes after it.
    data->retryUnsaved();
    EXPECT_FALSE(data->hasUnsaved());
    const auto saved = store->load<QList<SessionRecord>>(dataFile::history());
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 2);
    EXPECT_EQ(saved->first().profileName, QStringLiteral("Writing"));
    EXPECT_FALSE(sessionFileExists());
    EXPECT_EQ(store->names(dataFile::unrecordedSessions()), QStringList{});
    EXPECT_TRUE(data->takeNotices().isEmpty());

    // The next start finds nothing left to record.
    relaunch();
    EXPECT_FALSE(engine->resumeIfNeeded());
    EXPECT_EQ(store->load<QList<SessionRecord>>(dataFile::history())->size(), 2);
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
        workspace.setApps(
            {makeApp(kSelfPid, SessionController::selfBundleID()), makeApp(20, kMail, QStringLiteral("Mail"))});
        workspace.setFrontmost(kSelfPid);

        startAt0(makeProfile(SessionMode::pomodoro, {kEditor}));
        tickAt(60); // Mail is hidden
        ASSERT_TRUE(workspace.app(20)->isHidden);
        const QString roomPath = room();
        const qint64 roomSize = QFileInfo(roomPath).size();
        ASSERT_GT(roomSize, 0) << "room for the record is set aside at the start";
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
        EXPECT_EQ(QFileInfo(roomPath).size(), roomSize) << "written in its room";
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
        expectEndedAtLaunch(roomPath);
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

// Its room is all a session's end leaves when the history cannot be written; a write into
// it cut by a power cut (or a long reason's second page that never reached the disk) still
// tells that the session ended.
TEST_F(ResumeTest, ARecordCutAnywhereInItsRoomCountsAsEnded)
{
    startHidingMail();
    const QString roomName = dataFile::endedSessionRoom(engine->session()->id);
    const QString roomPath = room();
    const QByteArray pristine = contents(roomPath);
    const QByteArray savedSession = contents(store->path(dataFile::activeSession()));
    blockHistory();
    const QString reason(3900, QLatin1Char('r'));
    endEarly(10, reason);
    const QByteArray whole = contents(roomPath);
    ASSERT_EQ(whole.size(), pristine.size());
    ASSERT_EQ(store->load<QList<SessionRecord>>(roomName)->first().exitReason, reason);
    const qsizetype end = whole.trimmed().size();
    ASSERT_GT(end, 4096 + 16) << "the record crosses a page";

    const struct {
        const char *name;
        QByteArray bytes;
    } cuts[] = {
        {"after its first sector", whole.left(512) + pristine.mid(512)},
        {"after its first page, in the reason", whole.left(4096) + pristine.mid(4096)},
        {"before its closing bracket", whole.left(end - 1) + pristine.mid(end - 1)},
        {"all but its first page", pristine.left(4096) + whole.mid(4096)},
    };
    // Quit with the history unsaved.
    data->dropUnsaved();
    ASSERT_TRUE(QDir(store->directory()).rmdir(dataFile::history()));
    for (const auto &cut : cuts) {
        SCOPED_TRACE(cut.name);
        // The next launch finds the room as the power cut left it.
        put(roomPath, cut.bytes);
        put(store->path(dataFile::activeSession()), savedSession);
        workspace.hide(*workspace.app(20)); // as the desktop restores it at the next login
        relaunch();

        expectEndedAtLaunch(roomPath);
        EXPECT_TRUE(data->history().isEmpty());
        const QList<DataNotice> notices = data->takeNotices();
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices.first().kind, DataNotice::Kind::sessionNotRecorded);
        EXPECT_EQ(contents(store->path(notices.first().keptAs)), cut.bytes) << "what was left is kept";
        QFile::remove(store->path(notices.first().keptAs));

        // Told once: the launch after finds nothing left of it.
        relaunch();
        EXPECT_FALSE(engine->resumeIfNeeded());
        EXPECT_TRUE(data->takeNotices().isEmpty());
    }
}

// On a full copy-on-write disk even a write into room set aside earlier needs new space.
// With nothing of its end written, the session's file goes aside by a rename, which needs
// none, under a name that tells when and how it ended: the session never runs again, what
// it hid is back, and a start with space records it once. Only the reason typed for its end
// is lost, and only if the history cannot be saved before the program ends.
TEST_F(ResumeTest, ASessionWhoseEndCannotBeWrittenIsRecordedFromItsFileSetAside)
{
    const QString reason = QStringLiteral("the building is being evacuated");
    for (const bool spaceBeforeQuit : {false, true}) {
        SCOPED_TRACE(spaceBeforeQuit ? "space returns before the quit" : "quit on the full disk");
        QDir(store->directory()).removeRecursively();
        relaunch();
        workspace.setApps({makeApp(kSelfPid, SessionController::selfBundleID())});
        startHidingMail();
        const QString roomPath = room();
        const QByteArray savedSession = contents(store->path(dataFile::activeSession()));
        data->history();
        durableFile::systemCalls().write = [](int, const void *, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        };
        endEarly(10, reason);
        durableFile::systemCalls() = durableFile::realSystemCalls();

        EXPECT_TRUE(data->hasUnsaved()) << "the history keeps trying";
        EXPECT_FALSE(workspace.app(20)->isHidden);
        EXPECT_FALSE(sessionFileExists());
        EXPECT_FALSE(QFile::exists(roomPath)) << "no half record is left behind";
        const QStringList aside = store->names(dataFile::unrecordedSessions());
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(contents(store->path(aside.first())), savedSession);
        for (const DataNotice &n : data->takeNotices())
            EXPECT_EQ(n.kind, DataNotice::Kind::notSaved) << "nothing is lost while the history can still be saved";
        EXPECT_EQ(data->lostFiles(), QStringList{dataFile::history()}) << "the reason is in memory only";

        if (spaceBeforeQuit) {
            // The history's retry works: the whole record is on disk, the file aside goes.
            data->retryUnsaved();
            EXPECT_FALSE(data->hasUnsaved());
            EXPECT_EQ(store->names(dataFile::unrecordedSessions()), QStringList{});
            EXPECT_TRUE(data->takeNotices().isEmpty());
        } else {
            data->dropUnsaved();
        }

        // The next start, with space: nothing runs or hides, and the session is in the history.
        relaunch();
        EXPECT_FALSE(engine->resumeIfNeeded());
        EXPECT_FALSE(engine->isActive());
        EXPECT_TRUE(began.isEmpty());
        EXPECT_FALSE(watchdog.installed);
        EXPECT_EQ(store->names(dataFile::unrecordedSessions()), QStringList{});
        const auto saved = store->load<QList<SessionRecord>>(dataFile::history());
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->size(), 1);
        EXPECT_EQ(saved->first().outcome, SessionOutcome::aborted);
        EXPECT_EQ(saved->first().endedAt, kT0 + 20 * kMin);
        EXPECT_EQ(saved->first().intent, QStringLiteral("draft"));
        EXPECT_EQ(saved->first().exitReason, spaceBeforeQuit ? std::optional(reason) : std::nullopt);
        QList<DataNotice::Kind> told;
        for (const DataNotice &n : data->takeNotices())
            told.append(n.kind);
        EXPECT_EQ(told, spaceBeforeQuit ? QList<DataNotice::Kind>{} : QList{DataNotice::Kind::reasonNotKept});
        runTo(40 * kMin);
        EXPECT_FALSE(workspace.app(20)->isHidden);

        // Recorded and told once.
        relaunch();
        EXPECT_FALSE(engine->resumeIfNeeded());
        EXPECT_EQ(store->load<QList<SessionRecord>>(dataFile::history())->size(), 1);
        EXPECT_TRUE(data->takeNotices().isEmpty());
    }
}

// A session whose plan ended while the program was away, found on a full disk: neither the
// history nor a room takes its record, so its file goes aside. A start with space records
// it once, as it ended, whether this version set it aside or an earlier one, which named
// only the moment it did so.
TEST_F(ResumeTest, ASessionThatEndedWhileAwayOnAFullDiskIsRecordedOnceSpaceReturns)
{
    const double plan = 130 * kMin;
    for (const bool earlierName : {false, true}) {
        SCOPED_TRACE(earlierName ? "named by an earlier version" : "named by this version");
        QDir(store->directory()).removeRecursively();
        relaunch();
        QList<SessionRecord> earlier;
        for (int i = 0; i < 20; ++i)
            earlier.append(testRecords::record(QStringLiteral("earlier"), kT0 - 86400 + i * 3600));
        data->setHistory(earlier);
        const ActiveSession session = saveSession(SessionMode::pomodoro, {kMail});
        workspace.addApp(makeApp(20, kMail));
        workspace.hide(*workspace.app(20));
        relaunch();
        clock.set(kT0 + plan + 3600);
        data->history();
        {
            FileSizeLimit full(16);
            EXPECT_FALSE(engine->resumeIfNeeded());
        }
        EXPECT_FALSE(engine->isActive());
        EXPECT_FALSE(workspace.app(20)->isHidden);
        EXPECT_FALSE(sessionFileExists());
        QStringList aside = store->names(dataFile::unrecordedSessions());
        ASSERT_EQ(aside.size(), 1);
        if (earlierName) {
            const QString named =
                dataFile::activeSession() + QStringLiteral(".unrecorded-") + instant::compactStamp(clock.now());
            ASSERT_TRUE(QDir(store->directory()).rename(aside.first(), named));
        }
        for (const DataNotice &n : data->takeNotices())
            EXPECT_EQ(n.kind, DataNotice::Kind::notSaved);

        // Quit while the disk is full; the next start has space.
        data->dropUnsaved();
        workspace.hide(*workspace.app(20));
        relaunch();
        EXPECT_FALSE(engine->resumeIfNeeded());
        EXPECT_FALSE(engine->isActive());
        EXPECT_TRUE(began.isEmpty());
        const auto saved = store->load<QList<SessionRecord>>(dataFile::history());
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->size(), 21);
        const SessionRecord &r = saved->first();
        EXPECT_EQ(r.id, session.id);
        EXPECT_EQ(r.outcome, SessionOutcome::completed);
        EXPECT_EQ(r.endedAt, kT0 + plan);
        EXPECT_EQ(r.attempts, 2);
        EXPECT_EQ(r.returns, 1);
        EXPECT_EQ(r.exitReason, std::nullopt);
        EXPECT_EQ(store->names(dataFile::unrecordedSessions()), QStringList{});
        EXPECT_TRUE(data->takeNotices().isEmpty()) << "nothing of it is missing";

        relaunch();
        EXPECT_FALSE(engine->resumeIfNeeded());
        EXPECT_EQ(store->load<QList<SessionRecord>>(dataFile::history())->size(), 21);
    }
}

// Each ended session waits in a room of its own: the second end writes nothing over the
// first one's record, and a second end cut short costs only its own record.
TEST_F(ResumeTest, TwoSessionsEndingWhileTheHistoryCannotBeWrittenKeepARoomEach)
{
    for (const bool secondCut : {false, true}) {
        SCOPED_TRACE(secondCut ? "the second end is cut short" : "both ends are whole");
        QDir(store->directory()).removeRecursively();
        relaunch();
        blockHistory();
        startAt0(makeProfile(SessionMode::pomodoro, {kEditor}), QStringLiteral("first"));
        const QString firstRoom = room();
        endEarly(10, QStringLiteral("called away"));
        const QByteArray firstKept = contents(firstRoom);

        clock.set(kT0 + 20 * kMin);
        engine->start(makeProfile(SessionMode::deep, {kEditor}), QStringLiteral("second"));
        const QString secondRoom = room();
        ASSERT_NE(secondRoom, firstRoom);
        const QByteArray secondPristine = contents(secondRoom);
        endEarly(30, QStringLiteral("called away again"));
        EXPECT_EQ(contents(firstRoom), firstKept) << "the first record is not written again";
        if (secondCut) {
            const QByteArray whole = contents(secondRoom);
            const qsizetype half = whole.trimmed().size() / 2;
            put(secondRoom, whole.left(half) + secondPristine.mid(half));
        }

        // Quit; the next launch finds room for the history again.
        data->dropUnsaved();
        engine.reset();
        data.reset();
        ASSERT_TRUE(QDir(store->directory()).rmdir(dataFile::history()));
        relaunch();
        EXPECT_FALSE(engine->resumeIfNeeded());
        EXPECT_FALSE(engine->isActive());
        EXPECT_TRUE(began.isEmpty());
        QStringList intents;
        for (const SessionRecord &r :
             store->load<QList<SessionRecord>>(dataFile::history()).value_or(QList<SessionRecord>()))
            intents.append(r.intent);
        EXPECT_EQ(intents, secondCut ? QStringList{"first"} : QStringList({"second", "first"}));
        QList<DataNotice::Kind> told;
        for (const DataNotice &n : data->takeNotices())
            told.append(n.kind);
        EXPECT_EQ(told, secondCut ? QList{DataNotice::Kind::sessionNotRecorded} : QList<DataNotice::Kind>{});
        EXPECT_FALSE(sessionFileExists());
        EXPECT_EQ(store->names(dataFile::endedSessionRooms()), QStringList{});

        relaunch();
        EXPECT_FALSE(engine->resumeIfNeeded());
        EXPECT_EQ(store->load<QList<SessionRecord>>(dataFile::history())->size(), secondCut ? 1 : 2);
    }
}

// A list of ended sessions kept by an earlier version is still read: they are recorded once,
// and the saved session among them never runs again.
TEST_F(ResumeTest, EndedSessionsKeptByAnEarlierVersionAreRecorded)
{
    const ActiveSession saved = saveSession(SessionMode::pomodoro, {kMail});
    workspace.addApp(makeApp(20, kMail));
    workspace.hide(*workspace.app(20));
    const ActiveSession older(QStringLiteral("Reading"), SessionMode::deep, QStringLiteral("older"), kT0 - 3600,
                              Schedule::deep(DeepConfig()), {}, {});
    QByteArray legacy = *encodeJson(
        QList<SessionRecord>{SessionRecord(older, kT0 - 1800, SessionOutcome::aborted, QStringLiteral("first")),
                             SessionRecord(saved, kT0 + 10 * kMin, SessionOutcome::aborted, QStringLiteral("second"))});
    legacy += QByteArray(2000, ' ');
    put(store->path(dataFile::endedSession()), legacy);
    relaunch();

    EXPECT_FALSE(engine->resumeIfNeeded());
    EXPECT_FALSE(engine->isActive());
    EXPECT_FALSE(workspace.app(20)->isHidden);
    QStringList reasons;
    for (const SessionRecord &r :
         store->load<QList<SessionRecord>>(dataFile::history()).value_or(QList<SessionRecord>()))
        reasons.append(r.exitReason.value_or(QString()));
    EXPECT_EQ(reasons, QStringList({"second", "first"}));
    EXPECT_FALSE(sessionFileExists());
    EXPECT_FALSE(QFile::exists(store->path(dataFile::endedSession())));
}

// While the disk has space, a confirmed end whose reason outgrows the room makes the room
// bigger first: the whole reason is kept there.
TEST_F(ResumeTest, AReasonLongerThanItsRoomGrowsTheRoomWhileThereIsSpace)
{
    startAt0(makeProfile(SessionMode::deep, {kEditor}));
    const QString roomName = dataFile::endedSessionRoom(engine->session()->id);
    const qint64 roomSize = QFileInfo(room()).size();
    ASSERT_GT(roomSize, 0);
    // Persian text, two bytes a character, and one character outside the basic plane.
    const QString reason = QString(int(roomSize), QChar(0x0634)) + QStringLiteral("\U0001F600");
    blockHistory();
    endEarly(10, reason);
    EXPECT_EQ(data->history().first().exitReason, reason) << "the whole reason stays in memory";
    EXPECT_GT(QFileInfo(store->path(roomName)).size(), 2 * roomSize);
    const auto kept = store->load<QList<SessionRecord>>(roomName);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 1);
    EXPECT_EQ(kept->first().exitReason, reason);
}

// A reason typed while the disk is full has only the room set aside at the start: pages of
// text fit there whole. Where a reason is longer still, its start is kept, and the log and
// the user hear that the rest is missing once the session is recorded without it.
TEST_F(ResumeTest, ALongReasonTypedOnAFullDiskIsKeptWholeOrTheCutIsTold)
{
    const struct {
        const char *name;
        QString reason;
        bool whole;
    } cases[] = {
        {"five thousand characters", QString(5000, QLatin1Char('r')), true},
        {"longer than any room", QString(200000, QChar(0x0634)), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(store->directory()).removeRecursively();
        relaunch();
        workspace.setApps({makeApp(kSelfPid, SessionController::selfBundleID())});
        startHidingMail();
        data->history();
        {
            FullDisk full;
            endEarly(10, c.reason);
        }
        EXPECT_EQ(data->history().first().exitReason, c.reason) << "the whole reason stays in memory";
        EXPECT_TRUE(sessionFileExists()) << "its end is in its room";
        // Quit before the history could be saved; the next start has space.
        data->dropUnsaved();
        relaunch();
        EXPECT_FALSE(engine->resumeIfNeeded());
        EXPECT_FALSE(engine->isActive());
        const auto saved = store->load<QList<SessionRecord>>(dataFile::history());
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->size(), 1);
        const SessionRecord &r = saved->first();
        EXPECT_EQ(r.outcome, SessionOutcome::aborted);
        ASSERT_TRUE(r.exitReason);
        QList<DataNotice::Kind> told;
        for (const DataNotice &n : data->takeNotices())
            told.append(n.kind);
        if (c.whole) {
            EXPECT_EQ(r.exitReason, c.reason);
            EXPECT_EQ(told, QList<DataNotice::Kind>{});
            EXPECT_EQ(countLogStarting(QStringLiteral("recorded a session without part of its reason")), 0);
        } else {
            EXPECT_GT(r.exitReason->size(), 20000);
            EXPECT_LT(r.exitReason->size(), c.reason.size());
            EXPECT_TRUE(c.reason.startsWith(*r.exitReason));
            EXPECT_EQ(told, QList{DataNotice::Kind::reasonPartlyKept});
            EXPECT_EQ(countLogStarting(QStringLiteral("recorded a session without part of its reason")), 1);
        }
        relaunch();
        EXPECT_FALSE(engine->resumeIfNeeded());
        EXPECT_TRUE(data->takeNotices().isEmpty());
    }
}

// On a full copy-on-write disk an early end still has its room, written in place: the next
// start with space records the session once, with its whole reason, and tells nothing.
TEST_F(ResumeTest, AnEarlyEndOnAFullCopyOnWriteDiskIsRecordedWithItsWholeReason)
{
    CopyOnWriteDisk disk;
    if (disk.missing())
        GTEST_SKIP() << "needs " << disk.missing();
    openOn(disk.folder());
    startHidingMail();
    data->history();
    disk.fill();
    const QString reason(5000, QLatin1Char('r'));
    endEarly(10, reason);
    EXPECT_TRUE(data->hasUnsaved());
    EXPECT_TRUE(sessionFileExists()) << "its end is in its room";

    // Quit on the full disk; the next start has space.
    data->dropUnsaved();
    disk.free();
    openOn(disk.folder());
    EXPECT_FALSE(engine->resumeIfNeeded());
    EXPECT_FALSE(engine->isActive());
    const auto saved = store->load<QList<SessionRecord>>(dataFile::history());
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 1);
    EXPECT_EQ(saved->first().outcome, SessionOutcome::aborted);
    EXPECT_EQ(saved->first().exitReason, reason);
    EXPECT_TRUE(data->takeNotices().isEmpty());
    EXPECT_FALSE(sessionFileExists());
    EXPECT_EQ(store->names(QStringLiteral("*")), QStringList({dataFile::eventsLog(), dataFile::history()}));
    // Nothing of this folder is written once the disk goes.
    openOn(dir.path());
}

// A snapshot taken while the session runs shares its room's blocks, so on a full disk even
// the room needs new space for the record. The end and its whole reason are noted outside the
// data folder; the next start with space records the session once, with all of its reason,
// and tells of nothing lost.
TEST_F(ResumeTest, AnEarlyEndOnAFullDiskWhoseRoomASnapshotSharesKeepsItsWholeReason)
{
    CopyOnWriteDisk disk;
    if (disk.missing())
        GTEST_SKIP() << "needs " << disk.missing();
    const QString folder = disk.subvolume(QStringLiteral("data"));
    if (folder.isEmpty())
        GTEST_SKIP() << "needs the btrfs tool";
    openOn(folder);
    startHidingMail();
    data->history();
    ASSERT_TRUE(disk.snapshot(folder, QStringLiteral("hourly")));
    disk.fill();
    const QString reason(5000, QLatin1Char('r'));
    endEarly(10, reason);
    EXPECT_TRUE(data->hasUnsaved());
    EXPECT_FALSE(workspace.app(20)->isHidden);
    EXPECT_FALSE(marks().isEmpty()) << "its end is noted outside the data folder";
    EXPECT_TRUE(data->lostFiles().isEmpty()) << "a quit now costs nothing";
    for (const DataNotice::Kind kind : toldKinds())
        EXPECT_EQ(kind, DataNotice::Kind::notSaved);

    // Quit on the full disk; the snapshot goes and the next start has space.
    data->dropUnsaved();
    ASSERT_TRUE(disk.deleteSnapshot(QStringLiteral("hourly")));
    disk.free();
    openOn(folder);
    EXPECT_FALSE(engine->resumeIfNeeded());
    EXPECT_FALSE(engine->isActive());
    EXPECT_TRUE(began.isEmpty());
    EXPECT_FALSE(watchdog.installed);
    const auto saved = store->load<QList<SessionRecord>>(dataFile::history());
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 1);
    EXPECT_EQ(saved->first().outcome, SessionOutcome::aborted);
    EXPECT_EQ(saved->first().endedAt, kT0 + 20 * kMin);
    EXPECT_EQ(saved->first().exitReason, reason);
    EXPECT_EQ(toldKinds(), QList<DataNotice::Kind>{});
    EXPECT_FALSE(sessionFileExists());
    EXPECT_EQ(store->names(QStringLiteral("*")), QStringList({dataFile::eventsLog(), dataFile::history()}));
    EXPECT_EQ(marks(), QStringList{});

    // Recorded once.
    openOn(folder);
    EXPECT_FALSE(engine->resumeIfNeeded());
    EXPECT_EQ(store->load<QList<SessionRecord>>(dataFile::history())->size(), 1);
    EXPECT_TRUE(data->takeNotices().isEmpty());
    // Nothing of this folder is written once the disk goes.
    openOn(dir.path());
}

namespace {

// How the data folder refuses every change while a test runs.
enum class Refusal { faultInjected, readOnlyMount };

class ReadOnlyDataTest : public ResumeTest, public ::testing::WithParamInterface<Refusal> {
protected:
    // Makes the data folder read-only until `writable()`; false (with the test skipped) where
    // the machine cannot.
    bool readOnly()
    {
        if (GetParam() == Refusal::faultInjected) {
            injected_.emplace(dir.path());
            return true;
        }
        mount_.emplace(dir.path());
        if (mount_->missing()) {
            const std::string missing = mount_->missing();
            mount_.reset();
            [&] { GTEST_SKIP() << "needs " << missing; }();
            return false;
        }
        return true;
    }
    void writable()
    {
        injected_.reset();
        mount_.reset();
    }
    void TearDown() override { writable(); }

    std::optional<ReadOnlyFolder> injected_;
    std::optional<ReadOnlyMount> mount_;
};

} // namespace

// With the data folder read-only (a read-only bind mount) an early end can write nothing
// there: neither the record nor its room, and the session's file cannot be renamed aside.
// Its end is noted outside the data folder, so the session never runs again, and the user is
// told what is true; once the folder takes writes again, the session is recorded, with its
// reason, and nothing of it is left.
TEST_P(ReadOnlyDataTest, AnEndedSessionNeverRunsAgainAndIsRecordedOnceTheFolderTakesWrites)
{
    const QString reason = QStringLiteral("the building is being evacuated");
    const struct {
        const char *name;
        QList<EndMarks::Place> places;
        DataNotice::Kind told;
    } cases[] = {
        {"a lasting place and the runtime folder", endMarkPlaces, DataNotice::Kind::sessionEndKeptOutside},
        {"the runtime folder alone", {endMarkPlaces.last()}, DataNotice::Kind::sessionEndKeptUntilRestart},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(store->directory()).removeRecursively();
        QDir(marksDir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        endMarkPlaces = c.places;
        relaunch();
        workspace.setApps({makeApp(kSelfPid, SessionController::selfBundleID())});
        startHidingMail();
        data->history();
        if (!readOnly())
            return;
        endEarly(10, reason);
        EXPECT_FALSE(workspace.app(20)->isHidden);
        EXPECT_TRUE(sessionFileExists()) << "the folder keeps it";
        ASSERT_FALSE(marks().isEmpty()) << "its end is noted outside the data folder";
        QList<DataNotice> told = data->takeNotices();
        ASSERT_FALSE(told.isEmpty());
        EXPECT_EQ(told.last().kind, c.told);
        EXPECT_EQ(told.last().keptAs, marks().first()) << "the note names where the end is";
        EXPECT_TRUE(data->lostFiles().isEmpty()) << "a quit now costs nothing";

        // Two starts while the folder is still read-only: the session never runs again, and
        // what it hid stays in sight.
        for (int start = 0; start < 2; ++start) {
            data->dropUnsaved();
            workspace.hide(*workspace.app(20)); // as the desktop restores it at the next login
            relaunch();
            EXPECT_FALSE(engine->resumeIfNeeded());
            EXPECT_FALSE(engine->isActive());
            EXPECT_TRUE(began.isEmpty());
            EXPECT_FALSE(watchdog.installed);
            EXPECT_FALSE(workspace.app(20)->isHidden);
            runTo(40 * kMin);
            EXPECT_FALSE(workspace.app(20)->isHidden);
            EXPECT_TRUE(data->lostFiles().isEmpty());
        }

        // The folder takes writes again: the next start records the session once.
        data->dropUnsaved();
        writable();
        relaunch();
        EXPECT_FALSE(engine->resumeIfNeeded());
        EXPECT_FALSE(engine->isActive());
        const auto saved = store->load<QList<SessionRecord>>(dataFile::history());
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->size(), 1);
        EXPECT_EQ(saved->first().outcome, SessionOutcome::aborted);
        EXPECT_EQ(saved->first().endedAt, kT0 + 20 * kMin);
        EXPECT_EQ(saved->first().intent, QStringLiteral("draft"));
        EXPECT_EQ(saved->first().exitReason, reason);
        EXPECT_EQ(toldKinds(), QList<DataNotice::Kind>{});
        EXPECT_FALSE(sessionFileExists());
        EXPECT_EQ(store->names(QStringLiteral("*")), QStringList({dataFile::eventsLog(), dataFile::history()}));
        EXPECT_EQ(marks(), QStringList{});
        relaunch();
        EXPECT_FALSE(engine->resumeIfNeeded());
        EXPECT_EQ(store->load<QList<SessionRecord>>(dataFile::history())->size(), 1);
    }
}

// With nowhere at all to note the end, the user hears the truth: the session runs again if
// the program ends before the folder takes writes. While it runs on, the history's retry
// records the session as soon as the folder takes writes, and its file goes.
TEST_P(ReadOnlyDataTest, AnEndNotedNowhereIsToldAsSuchAndRecordedOnceTheFolderTakesWrites)
{
    endMarkPlaces = {};
    relaunch();
    startHidingMail();
    data->history();
    if (!readOnly())
        return;
    endEarly(10, QStringLiteral("the building is being evacuated"));
    QList<DataNotice> told = data->takeNotices();
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last().kind, DataNotice::Kind::sessionEndNotKept);
    EXPECT_EQ(data->lostFiles(), QStringList{dataFile::history()}) << "a quit now loses the end";

    writable();
    data->retryUnsaved();
    EXPECT_FALSE(data->hasUnsaved());
    EXPECT_FALSE(sessionFileExists());
    relaunch();
    EXPECT_FALSE(engine->resumeIfNeeded());
    EXPECT_FALSE(engine->isActive());
    ASSERT_EQ(store->load<QList<SessionRecord>>(dataFile::history())->size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Refusals, ReadOnlyDataTest, ::testing::Values(Refusal::faultInjected, Refusal::readOnlyMount),
                         [](const ::testing::TestParamInfo<Refusal> &info) {
                             return std::string(info.param == Refusal::faultInjected ? "FaultInjected"
                                                                                     : "ReadOnlyMount");
                         });

// The room holds a reason of 64 KiB as the user typed it, whatever it holds: line breaks and
// quotes, which the record writes as two bytes each, or other control characters, as six.
// Typed on a full disk, each is kept whole, and nothing is logged of a room that could not
// be set aside, since none was needed.
TEST_F(ResumeTest, AReasonOf64KiBAsTypedFitsItsRoomWhateverItHolds)
{
    const struct {
        const char *name;
        QString reason;
    } cases[] = {
        {"line breaks", QStringLiteral("reason\n").repeated(64 * 1024 / 7)},
        {"quotes", QStringLiteral("\"quoted\" ").repeated(64 * 1024 / 9)},
        {"control characters", QStringLiteral("x") + QString(64 * 1024 - 1, QChar(0x01))},
        {"Persian text", QString(32 * 1024, QChar(0x0634))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // As the end keeps it: without white space at its ends.
        const QString reason = c.reason.trimmed();
        ASSERT_LE(reason.toUtf8().size(), 64 * 1024);
        QDir(store->directory()).removeRecursively();
        endMarkPlaces = {};
        relaunch();
        workspace.setApps({makeApp(kSelfPid, SessionController::selfBundleID())});
        startHidingMail();
        data->history();
        {
            FullDisk full;
            endEarly(10, reason);
        }
        EXPECT_EQ(countLog(QStringLiteral("could not set room aside for the session's record")), 0);
        EXPECT_EQ(countLogStarting(QStringLiteral("the reason for the early end was cut")), 0);
        data->dropUnsaved();
        relaunch();
        EXPECT_FALSE(engine->resumeIfNeeded());
        const auto saved = store->load<QList<SessionRecord>>(dataFile::history());
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->size(), 1);
        EXPECT_EQ(saved->first().exitReason, reason);
        EXPECT_EQ(toldKinds(), QList<DataNotice::Kind>{});
    }
}

// With a long history, a session's end writes the history off the main thread. Its end is on
// disk in its room before that, and its saved file stays until the history holding its record
// is: whether the program runs on or stops at once, the session is recorded once and never
// runs again.
TEST_F(ResumeTest, ASessionEndOnALongHistoryIsOnDiskBeforeItsFileGoes)
{
    const QString reason = QStringLiteral("the building is being evacuated");
    for (const bool stopAtOnce : {false, true}) {
        SCOPED_TRACE(stopAtOnce ? "stopped at once" : "running on");
        QDir(store->directory()).removeRecursively();
        relaunch();
        workspace.setApps({makeApp(kSelfPid, SessionController::selfBundleID())});
        QList<SessionRecord> records;
        for (int i = 0; i < AppData::kHistoryWrittenAsideFrom; ++i)
            records.append(testRecords::record(QStringLiteral("Reading"), kT0 - 3600.0 * (i + 1), 1500));
        data->setHistory(records);
        startHidingMail();
        const QString roomName = dataFile::endedSessionRoom(engine->session()->id);
        QSignalSpy written(data.get(), &AppData::unsavedFileSaved);
        endEarly(10, reason);
        EXPECT_FALSE(workspace.app(20)->isHidden);
        EXPECT_TRUE(sessionFileExists()) << "until the history holding its record is on disk";
        const auto kept = store->load<QList<SessionRecord>>(roomName);
        ASSERT_TRUE(kept);
        ASSERT_EQ(kept->size(), 1);
        EXPECT_EQ(kept->first().exitReason, reason);
        if (stopAtOnce) {
            relaunch();
            EXPECT_FALSE(engine->resumeIfNeeded());
            EXPECT_FALSE(engine->isActive());
            EXPECT_TRUE(began.isEmpty());
        } else {
            ASSERT_TRUE(written.wait(60'000));
        }
        EXPECT_FALSE(sessionFileExists());
        EXPECT_FALSE(QFile::exists(store->path(roomName)));
        const auto saved = store->load<QList<SessionRecord>>(dataFile::history());
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->size(), AppData::kHistoryWrittenAsideFrom + 1);
        EXPECT_EQ(saved->first().exitReason, reason);
        EXPECT_EQ(toldKinds(), QList<DataNotice::Kind>{});
    }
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
