// The history of sessions: read when asked for, cleared and restored, written off the main thread
// when long.

#include "app/app_data.h"
#include "core/data_files.h"
#include "core/schedule.h"
#include "tests/app/app_data_fixture.h"
#include "tests/support/session_records.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

using namespace app_data_test;
using testRecords::record;

TEST_F(AppDataTest, HistoryIsReadWhenAskedForNotWhenTheDataOpens)
{
    // The read begins on request (the program asks once its window is on the screen) or at
    // the first use, so a long history never competes with the start.
    auto data = open();
    const ActiveSession s(QStringLiteral("Reading"), SessionMode::deep, QString(), 0, Schedule::deep(DeepConfig()), {},
                          {});
    const SessionRecord record(s, 600, SessionOutcome::completed, std::nullopt);
    {
        JSONStore other(tmp.path(), clock);
        ASSERT_TRUE(other.save(QList<SessionRecord>{record}, dataFile::history()));
    }
    data->beginReadingHistory();
    data->beginReadingHistory(); // a second request changes nothing
    ASSERT_EQ(data->history().size(), 1);
    EXPECT_EQ(data->history().first(), record);

    data.reset(); // it holds the store the next opening replaces
    auto later = open();
    ASSERT_EQ(later->history().size(), 1); // the first use reads it as well
}

TEST_F(AppDataTest, UnreadableHistoryIsKeptAsideBeforeTheFirstSave)
{
    const QByteArray damaged =
        R"([{"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","profileName":"p","mode":"deep","intent":"",)"
        R"("startedAt":1,"endedAt":2,"attempts":0,"returns":0,"outcome":"completed"}])";
    write("history.json", damaged);
    auto data = open();
    EXPECT_TRUE(data->history().isEmpty());
    EXPECT_EQ(read("history.json"), damaged); // loading never touches it

    // Kept aside whole as soon as it was read, before anything can be saved over it.
    EXPECT_EQ(read("history.json.unreadable-20260502T070809Z"), damaged);
    ActiveSession s(QStringLiteral("p"), SessionMode::deep, QString(), 0, Schedule::deep(DeepConfig()), {}, {});
    data->prependHistory(SessionRecord(s, 60, SessionOutcome::aborted, QStringLiteral("tired")));
    EXPECT_EQ(read("history.json.unreadable-20260502T070809Z"), damaged);
    EXPECT_EQ(
        logLines(),
        (QStringList{
            QStringLiteral("2026-05-02T07:08:09Z skipped 1 unreadable records in history.json"),
            QStringLiteral(
                "2026-05-02T07:08:09Z kept unreadable history.json as history.json.unreadable-20260502T070809Z")}));
}

TEST_F(AppDataTest, OneRecordOfAnOverflowingPlanDoesNotBlockTheHistory)
{
    auto data = open();
    // Made in memory without the plan rules' bounds: the work adds up to infinity.
    ActiveSession huge(QStringLiteral("huge"), SessionMode::pomodoro, QString(), 0,
                       {{SegmentKind::work, 1e308}, {SegmentKind::work, 1e308}}, {}, {});
    EXPECT_TRUE(data->prependHistory(SessionRecord(huge, 10, SessionOutcome::completed, std::nullopt)));
    const ActiveSession normal(QStringLiteral("normal"), SessionMode::deep, QString(), 0, Schedule::deep(DeepConfig()),
                               {}, {});
    EXPECT_TRUE(data->prependHistory(SessionRecord(normal, 60, SessionOutcome::aborted, std::nullopt)));
    data.reset();
    EXPECT_EQ(open()->history().size(), 2);
}

TEST_F(AppDataTest, ClearAndRestoreHistory)
{
    auto data = open();
    data->clearHistory();
    EXPECT_FALSE(QFile::exists(path("history-cleared.json")));
    EXPECT_TRUE(logLines().isEmpty());

    const SessionRecord a = record("a", 100), b = record("b", 200);
    data->setHistory({b, a});
    data->clearHistory();
    EXPECT_EQ(data->clearedHistory(), (QList<SessionRecord>{b, a}));
    EXPECT_EQ(read("history.json"), QByteArray("[]"));

    // A newer session, and a changed copy of b in the history: b comes back once, in the
    // history's version.
    const SessionRecord c = record("c", 300);
    SessionRecord b2 = b;
    b2.intent = QStringLiteral("edited");
    data->setHistory({c, b2});
    data->restoreClearedHistory();
    EXPECT_EQ(data->history(), (QList<SessionRecord>{c, b2, a}));
    EXPECT_TRUE(data->clearedHistory().isEmpty());
    EXPECT_EQ(logLines().last().section(' ', 1), QStringLiteral("stats restored"));

    // Clearing twice keeps only the second backup.
    data->clearHistory();
    data->setHistory({record("d", 400)});
    data->clearHistory();
    EXPECT_EQ(data->clearedHistory().size(), 1);
}

TEST_F(AppDataTest, HistoryReadInTheBackgroundIsWhatEveryPathSees)
{
    const SessionRecord a = record("a", 100), b = record("b", 200);
    {
        auto data = open();
        data->setHistory({b, a});
    }
    // A session that ends before anything read the history is added to it, never over it.
    {
        auto data = open();
        const SessionRecord c = record("c", 300);
        data->prependHistory(c);
        EXPECT_EQ(data->history(), (QList<SessionRecord>{c, b, a}));
    }
    // Clearing first also waits for the read: the backup holds everything.
    {
        auto data = open();
        data->clearHistory();
        EXPECT_EQ(data->clearedHistory().size(), 3);
        EXPECT_TRUE(data->history().isEmpty());
    }
    // Closing before the read was used is harmless.
    auto data = open();
    data.reset();
}

TEST_F(AppDataTest, LongHistoryReadsBackWithOneCopyOfEachRepeatedText)
{
    // Two profiles in turn; a goal kept over two sessions in a row, then a new one.
    QList<SessionRecord> saved;
    for (int i = 0; i < 6; ++i) {
        SessionRecord r = record(i % 2 ? "Writing" : "زبان", 1000.0 * (6 - i));
        r.intent = i < 2 ? QStringLiteral("Chapter one") : i < 4 ? QStringLiteral("Chapter two") : QString();
        saved.append(r);
    }
    {
        auto data = open();
        data->setHistory(saved);
    }
    auto data = open();
    const QList<SessionRecord> &read = data->history();
    ASSERT_EQ(read, saved);
    EXPECT_EQ(read[0].profileName.constData(), read[2].profileName.constData());
    EXPECT_EQ(read[1].profileName.constData(), read[5].profileName.constData());
    EXPECT_NE(read[0].profileName.constData(), read[1].profileName.constData());
    EXPECT_EQ(read[0].intent.constData(), read[1].intent.constData());
    EXPECT_EQ(read[2].intent.constData(), read[3].intent.constData());
}

TEST_F(AppDataTest, FailedWritesDuringClearAndRestoreLoseNothing)
{
    // A folder where a file should go makes its write fail.
    const SessionRecord a = record("a", 100), b = record("b", 200);
    const struct {
        const char *blocked;
        bool restore;
        QList<SessionRecord> history, backup;
        const char *logEnd;
    } cases[] = {
        {"history-cleared.json", false, {b, a}, {}, "the backup could not be saved"},
        {"history.json", false, {b, a}, {b, a}, "the history could not be saved"},
        {"history.json", true, {}, {b, a}, "the history could not be saved"},
        {"history-cleared.json", true, {b, a}, {b, a}, "the backup could not be emptied"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.blocked) + (c.restore ? " restore" : " clear"));
        QDir(tmp.path()).removeRecursively();
        QDir().mkpath(tmp.path());
        auto data = open();
        if (c.restore) {
            data->setHistory({b, a});
            data->clearHistory();
        } else {
            data->setHistory({b, a});
        }
        QFile::remove(path(c.blocked));
        ASSERT_TRUE(QDir(tmp.path()).mkdir(c.blocked));
        c.restore ? data->restoreClearedHistory() : data->clearHistory();
        EXPECT_EQ(data->history(), c.history);
        EXPECT_EQ(data->clearedHistory(), c.backup);
        EXPECT_TRUE(logLines().last().endsWith(QString::fromUtf8(c.logEnd))) << logLines().last().toStdString();
        // What the files hold agrees with a fresh start: nothing is lost.
        QDir(tmp.path()).rmdir(c.blocked);
        data.reset();
        auto reopened = open();
        QSet<QUuid> ids;
        for (const auto &list : {reopened->history(), reopened->clearedHistory()})
            for (const SessionRecord &r : list)
                ids.insert(r.id);
        EXPECT_EQ(ids, (QSet<QUuid>{a.id, b.id}));
    }
}

TEST_F(AppDataTest, TheOlderBackupIsReplacedOnlyOnceTheHistoryIsEmptied)
{
    const SessionRecord a = record("a", 100), b = record("b", 200), c = record("c", 50);
    for (const bool historyWritable : {false, true}) {
        SCOPED_TRACE(historyWritable);
        QDir(tmp.path()).removeRecursively();
        QDir().mkpath(tmp.path());
        {
            // An earlier clear left a backup; sessions were recorded since.
            auto data = open();
            data->setHistory({c});
            ASSERT_TRUE(data->clearHistory());
            data->setHistory({b, a});
        }
        auto data = open();
        EXPECT_EQ(data->history(), (QList<SessionRecord>{b, a}));
        if (!historyWritable) {
            QFile::remove(path("history.json"));
            ASSERT_TRUE(QDir(tmp.path()).mkdir("history.json"));
        }
        EXPECT_EQ(data->clearHistory(), historyWritable);
        const QList<SessionRecord> backup = historyWritable ? QList<SessionRecord>{b, a} : QList<SessionRecord>{c};
        EXPECT_EQ(data->clearedHistory(), backup);
        EXPECT_EQ(data->history(), (historyWritable ? QList<SessionRecord>() : QList<SessionRecord>{b, a}));
        EXPECT_EQ(store->load<QList<SessionRecord>>("history-cleared.json"), backup);
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                  (QStringList{"events.log", "history-cleared.json", "history.json"}));
    }
}

// A clear stopped at any step leaves the older backup aside; the next start brings it back
// while the clear had not emptied the history yet, and lets it go once it had.
TEST_F(AppDataTest, AClearStoppedHalfWayIsUndoneOrFinishedAtTheNextStart)
{
    const SessionRecord older = record("older", 300), a = record("a", 100), b = record("b", 200), n = record("n", 50);
    const struct {
        const char *step;
        std::optional<QList<SessionRecord>> history, cleared;
        QList<SessionRecord> backupAfter;
    } cases[] = {
        {"stopped after setting the older backup aside", QList<SessionRecord>{b, a}, std::nullopt, {older}},
        {"stopped after writing the new backup", QList<SessionRecord>{b, a}, QList<SessionRecord>{b, a}, {older}},
        {"stopped before removing the older backup", QList<SessionRecord>{}, QList<SessionRecord>{b, a}, {b, a}},
        {"the same, and a session recorded since", QList<SessionRecord>{n}, QList<SessionRecord>{b, a}, {b, a}},
        {"the same with no history file", std::nullopt, QList<SessionRecord>{b, a}, {b, a}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        QDir(tmp.path()).removeRecursively();
        QDir().mkpath(tmp.path());
        JSONStore files(tmp.path(), clock);
        ASSERT_TRUE(files.save(QList<SessionRecord>{older}, "history-cleared-before.json"));
        if (c.history) {
            ASSERT_TRUE(files.save(*c.history, "history.json"));
        }
        if (c.cleared) {
            ASSERT_TRUE(files.save(*c.cleared, "history-cleared.json"));
        }

        auto data = open();
        EXPECT_EQ(data->clearedHistory(), c.backupAfter);
        EXPECT_EQ(data->history(), c.history.value_or(QList<SessionRecord>()));
        EXPECT_FALSE(QFile::exists(path("history-cleared-before.json")));
        EXPECT_EQ(store->load<QList<SessionRecord>>("history-cleared.json"), c.backupAfter);
        // The start after that finds it as it was left.
        data.reset();
        data = open();
        EXPECT_EQ(data->clearedHistory(), c.backupAfter);
    }
}

// A long history is written off the main thread: the new record is in memory at once, the
// call answers that it is not on disk yet, and the signal comes once the whole history is.
TEST_F(AppDataTest, ALongHistoryIsWrittenOffTheMainThread)
{
    auto data = open();
    QList<SessionRecord> records;
    for (int i = 0; i < AppData::kHistoryWrittenAsideFrom; ++i)
        records.append(testRecords::record(QStringLiteral("Writing"), 700'000'000.0 - i * 3600.0, 1500));
    data->setHistory(records);
    const SessionRecord added = testRecords::record(QStringLiteral("Reading"), 800'000'000.0, 900);
    QSignalSpy written(data.get(), &AppData::unsavedFileSaved);
    EXPECT_FALSE(data->prependHistory(added)) << "not on disk yet";
    EXPECT_EQ(data->history().first(), added);
    EXPECT_TRUE(data->isWritingHistory());
    ASSERT_TRUE(written.wait(60'000));
    EXPECT_EQ(written.first().first().toString(), dataFile::history());
    EXPECT_FALSE(data->isWritingHistory());
    EXPECT_FALSE(data->hasUnsaved());
    EXPECT_TRUE(data->lostFiles().isEmpty());
    EXPECT_TRUE(data->takeNotices().isEmpty());
    const auto saved = store->load<QList<SessionRecord>>(dataFile::history());
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), AppData::kHistoryWrittenAsideFrom + 1);
    EXPECT_EQ(saved->first(), added);

    // One that cannot be written goes the ordinary way: told, kept in memory, tried again.
    ASSERT_TRUE(QFile::remove(path(dataFile::history())));
    ASSERT_TRUE(QDir(tmp.path()).mkdir(dataFile::history()));
    EXPECT_FALSE(data->prependHistory(testRecords::record(QStringLiteral("Reading"), 800'100'000.0, 900)));
    for (QDeadlineTimer ceiling(60'000); data->isWritingHistory() && !ceiling.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(data->hasUnsaved());
    ASSERT_TRUE(QDir(tmp.path()).rmdir(dataFile::history()));
    data->retryUnsaved();
    EXPECT_FALSE(data->hasUnsaved());
    EXPECT_EQ(store->load<QList<SessionRecord>>(dataFile::history())->size(), AppData::kHistoryWrittenAsideFrom + 2);
}
