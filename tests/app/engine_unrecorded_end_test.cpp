// A session's end the history could not take at once: kept in the session's room or its file
// set aside, it is recorded once at a later start and the session never runs again.

#include "core/durable_file.h"
#include "core/schedule.h"
#include "tests/app/resume_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/session_records.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <cerrno>

using namespace engine_test;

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
        relaunchAfresh();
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

// With a long history, a session's end writes the history off the main thread. Its end is on
// disk in its room before that, and its saved file stays until the history holding its record
// is: whether the program runs on or stops at once, the session is recorded once and never
// runs again.
TEST_F(ResumeTest, ASessionEndOnALongHistoryIsOnDiskBeforeItsFileGoes)
{
    const QString reason = QStringLiteral("the building is being evacuated");
    for (const bool stopAtOnce : {false, true}) {
        SCOPED_TRACE(stopAtOnce ? "stopped at once" : "running on");
        relaunchAfresh();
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
