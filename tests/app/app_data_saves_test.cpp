// Saves the disk refuses and files that cannot be read: what stays in memory, what is set aside,
// and what the user is told.

#include "app/app_data.h"
#include "app/phone/phone_link.h"
#include "core/data_files.h"
#include "core/schedule.h"
#include "tests/app/app_data_fixture.h"
#include "tests/support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <functional>
#include <sys/stat.h>

using namespace app_data_test;

TEST_F(AppDataTest, RecordWhoseSaveFailedStaysAndIsSavedWithTheNext)
{
    auto data = open();
    EXPECT_TRUE(data->history().isEmpty());              // read at start, before the folder appears
    ASSERT_TRUE(QDir(tmp.path()).mkdir("history.json")); // nothing can replace a folder
    const ActiveSession first(QStringLiteral("one"), SessionMode::deep, QString(), 0, Schedule::deep(DeepConfig()), {},
                              {});
    EXPECT_FALSE(data->prependHistory(SessionRecord(first, 60, SessionOutcome::aborted, std::nullopt)));
    EXPECT_EQ(data->history().size(), 1);
    EXPECT_TRUE(logLines().last().endsWith("could not save history.json, kept in memory"));

    ASSERT_TRUE(QDir(tmp.path()).rmdir("history.json"));
    const ActiveSession second(QStringLiteral("two"), SessionMode::deep, QString(), 100, Schedule::deep(DeepConfig()),
                               {}, {});
    EXPECT_TRUE(data->prependHistory(SessionRecord(second, 160, SessionOutcome::aborted, std::nullopt)));
    data.reset();
    const auto history = open()->history();
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0].profileName, QStringLiteral("two"));
    EXPECT_EQ(history[1].profileName, QStringLiteral("one"));
}

// A save the disk refuses is told once per file, the data stays in memory, and it is saved
// at the next save that works or when the retry finds room again.
TEST_F(AppDataTest, SavesTheDiskRefusesAreToldOnceAndMadeWhenSpaceReturns)
{
    auto data = open();
    data->addThought(QStringLiteral("before"));
    const QByteArray thoughtsBefore = read("thoughts.json");
    ASSERT_FALSE(thoughtsBefore.isEmpty());
    QSignalSpy waiting(data.get(), &AppData::noticesWaiting);
    {
        FileSizeLimit full(16);
        data->addThought(QStringLiteral("one"));
        data->addThought(QStringLiteral("two"));
        AppSettings settings = data->settings();
        settings.showFloatingTimer = !settings.showFloatingTimer;
        data->setSettings(settings);
    }
    EXPECT_EQ(read("thoughts.json"), thoughtsBefore);
    EXPECT_EQ(data->thoughts().size(), 3);
    EXPECT_EQ(data->takeNotices(), (QList<DataNotice>{{DataNotice::Kind::notSaved, "thoughts.json", {}},
                                                      {DataNotice::Kind::notSaved, "settings.json", {}}}));
    EXPECT_EQ(waiting.size(), 2);
    EXPECT_TRUE(data->hasUnsaved());

    // The next change that can be saved takes the others along.
    data->setProfiles(data->profiles());
    EXPECT_FALSE(data->hasUnsaved());
    data.reset();
    auto reopened = open();
    EXPECT_EQ(reopened->thoughts().size(), 3);
    EXPECT_NE(reopened->settings(), AppSettings());

    // A later failure of the same file is told again; the timer's retry saves it.
    {
        FileSizeLimit full(16);
        reopened->addThought(QStringLiteral("three"));
    }
    EXPECT_EQ(reopened->takeNotices(), (QList<DataNotice>{{DataNotice::Kind::notSaved, "thoughts.json", {}}}));
    reopened->retryUnsaved();
    EXPECT_FALSE(reopened->hasUnsaved());
    EXPECT_TRUE(reopened->takeNotices().isEmpty());
    reopened.reset();
    EXPECT_EQ(open()->thoughts().size(), 4);
}

// The deleted thoughts' file and the phone link's file go through the same keeping as
// every other: told once, kept in memory, saved when the disk takes it again.
TEST_F(AppDataTest, TheTombstonesAndThePhoneLinksFileAreKeptAndToldLikeEveryOther)
{
    const ActiveSession locked(QStringLiteral("one"), SessionMode::deep, QString(), 0, Schedule::deep(DeepConfig()), {},
                               {});
    write("phone-link.json", R"({"pairing":{"id":")" + QByteArray(16, 7).toBase64() + R"(","key":")"
                                 + QByteArray(32, 9).toBase64() + R"("},"isConfirmed":true,"lockedSessionID":")"
                                 + locked.id.toString(QUuid::WithoutBraces).toLatin1() + "\"}");
    auto data = open();
    data->addThought(QStringLiteral("to delete"));
    PhoneLink &phone = data->phoneLink();
    ASSERT_TRUE(phone.isPaired());
    {
        FileSizeLimit full(16);
        data->setThoughts({});
        // The session's end is written down for the phone (no relay here to send it).
        phone.sendEnd(locked);
    }
    // The empty thought list is small enough to be saved even so.
    EXPECT_EQ(data->takeNotices(), (QList<DataNotice>{{DataNotice::Kind::notSaved, "thought-tombstones.json", {}},
                                                      {DataNotice::Kind::notSaved, "phone-link.json", {}}}));
    EXPECT_FALSE(QFile::exists(path("thought-tombstones.json")));
    EXPECT_TRUE(read("phone-link.json").contains("lockedSessionID"));

    data->retryUnsaved();
    EXPECT_FALSE(data->hasUnsaved());
    data.reset();
    EXPECT_FALSE(read("phone-link.json").contains("lockedSessionID"));
    auto reopened = open();
    ASSERT_EQ(reopened->thoughtTombstones().entries().size(), 1);
}

TEST_F(AppDataTest, DamagedRecordsCostOnlyThemselvesAndAreToldWithTheCopy)
{
    const QByteArray good =
        R"({"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","profileName":"p","mode":"deep","intent":"",)"
        R"("startedAt":1,"endedAt":2,"focusedSeconds":1,"attempts":0,"returns":0,"outcome":"completed"})";
    QByteArray second = good;
    second.replace("6B29FC40", "7B29FC40");
    write("history.json", "[" + good + R"(,{"id":"broken"},)" + second + "]");
    write("thoughts.json",
          R"([{"text":1},{"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","text":"kept","createdAt":1,"done":false}])");
    auto data = open();
    ASSERT_EQ(data->thoughts().size(), 1);
    EXPECT_EQ(data->thoughts().first().text, QStringLiteral("kept"));
    EXPECT_EQ(data->history().size(), 2);
    EXPECT_EQ(data->takeNotices(),
              (QList<DataNotice>{
                  {DataNotice::Kind::recordsSkipped, "thoughts.json", "thoughts.json.unreadable-20260502T070809Z"},
                  {DataNotice::Kind::recordsSkipped, "history.json", "history.json.unreadable-20260502T070809Z"}}));
}

TEST_F(AppDataTest, RecordsWithImpossibleDurationsAreSkippedAndToldWithTheCopy)
{
    const QByteArray good =
        R"({"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","profileName":"p","mode":"deep","intent":"",)"
        R"("startedAt":1000,"endedAt":4000,"focusedSeconds":FOCUS,"attempts":0,"returns":0,"outcome":"completed"})";
    QByteArray history = "[";
    const char *focused[] = {"1500", "1e12", "1.7e308", "-60", "3600", "2999"};
    for (int i = 0; i < 6; ++i) {
        QByteArray item = good;
        item.replace("FOCUS", focused[i]).replace("6B29FC40", QByteArray::number(0x10000000 + i, 16).toUpper());
        history += (i ? "," : "") + item;
    }
    write("history.json", history + "]");
    auto data = open();
    ASSERT_EQ(data->history().size(), 2);
    EXPECT_EQ(data->history()[0].focusedSeconds, 1500);
    EXPECT_EQ(data->history()[1].focusedSeconds, 2999);
    EXPECT_EQ(data->takeNotices(), (QList<DataNotice>{{DataNotice::Kind::recordsSkipped, "history.json",
                                                       "history.json.unreadable-20260502T070809Z"}}));
    EXPECT_EQ(read("history.json.unreadable-20260502T070809Z"), history + "]");
    EXPECT_EQ(logLines().filter("skipped 4 unreadable records in history.json").size(), 1)
        << logLines().join('\n').toStdString();
}

// A file that cannot be read at all costs the user everything in it on the page: they are
// told once, with the copy that keeps it whole, as for a file with some records left out.
TEST_F(AppDataTest, AWholeFileSetAsideIsToldWithItsCopy)
{
    const QString copy = QStringLiteral("%1.unreadable-20260502T070809Z");
    const struct {
        const char *name;
        QString file;
        std::function<void(const QString &path)> make;
    } cases[] = {
        {"history not a list", dataFile::history(), [this](const QString &) { write("history.json", R"({"id":1})"); }},
        {"history too large", dataFile::history(),
         [](const QString &path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // Sparse: as large as the bound allows and then some, without the disk it would take.
             ASSERT_TRUE(f.resize(JSONStore::sizeLimit(dataFile::history()) + 1));
         }},
        {"thoughts as a link", dataFile::thoughts(),
         [this](const QString &path) {
             write("elsewhere.json", "[]");
             ASSERT_TRUE(QFile::link(this->path("elsewhere.json"), path));
         }},
        {"thoughts as a pipe", dataFile::thoughts(),
         [](const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
        {"cleared history as a folder", dataFile::historyCleared(),
         [](const QString &path) { ASSERT_TRUE(QDir().mkpath(path)); }},
        {"profiles not a list", dataFile::profiles(), [this](const QString &) { write("profiles.json", "true"); }},
        {"settings empty", dataFile::settings(), [this](const QString &) { write("settings.json", ""); }},
        {"settings not JSON", dataFile::settings(), [this](const QString &) { write("settings.json", "{not json"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(tmp.path()).removeRecursively();
        QDir().mkpath(tmp.path());
        c.make(path(c.file));
        auto data = open();
        EXPECT_TRUE(data->history().isEmpty());
        EXPECT_TRUE(data->thoughts().isEmpty());
        EXPECT_EQ(data->takeNotices(),
                  (QList<DataNotice>{{DataNotice::Kind::fileUnreadable, c.file, copy.arg(c.file)}}));
        EXPECT_TRUE(QFileInfo(path(copy.arg(c.file))).exists() || QFileInfo(path(copy.arg(c.file))).isSymLink());
        // Told once: the next start finds nothing to tell.
        data.reset();
        EXPECT_TRUE(open()->takeNotices().isEmpty());
    }
}
