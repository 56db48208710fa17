// The reason typed for an early end: kept whole in the session's room, on a full disk too, or
// its cut told.

#include "tests/app/resume_fixture.h"
#include "tests/support/copy_on_write_disk.h"
#include "tests/support/full_disk.h"

#include <QDir>
#include <QFileInfo>

using namespace engine_test;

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
        relaunchAfresh();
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

// A reason cut to its room on a full disk is cut between characters: a character outside the
// basic plane is kept whole or left out, never half of it, whichever way the cut falls.
TEST_F(ResumeTest, AReasonCutOnAFullDiskEndsOnAWholeCharacter)
{
    // Longer than any room, in characters of two UTF-16 units; the leading letters move the
    // cut across the pairs.
    const QString faces = QStringLiteral("\U0001F600").repeated(150000);
    for (const QString &lead : {QString(), QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc")}) {
        SCOPED_TRACE(lead.size());
        relaunchAfresh();
        startHidingMail();
        data->history();
        const QString roomName = dataFile::endedSessionRoom(engine->session()->id);
        const QString reason = lead + faces;
        {
            FullDisk full;
            endEarly(10, reason);
        }
        ASSERT_TRUE(contents(store->path(roomName)).contains("exitReasonCut")) << "the reason had to be cut";
        const auto kept = store->load<QList<SessionRecord>>(roomName);
        ASSERT_TRUE(kept);
        ASSERT_EQ(kept->size(), 1);
        ASSERT_TRUE(kept->first().exitReason);
        const QString cut = *kept->first().exitReason;
        EXPECT_GT(cut.size(), lead.size());
        EXPECT_LT(cut.size(), reason.size());
        EXPECT_TRUE(reason.startsWith(cut)) << "the kept part is the reason's start, unchanged";
        EXPECT_EQ((cut.size() - lead.size()) % 2, 0) << "a pair was split";
        EXPECT_FALSE(cut.back().isHighSurrogate());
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
        endMarkPlaces = {};
        relaunchAfresh();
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
