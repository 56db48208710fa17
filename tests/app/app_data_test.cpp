#include "app/app_data.h"
#include "app/data_notice.h"
#include "app/phone/phone_link.h"
#include "app/ui/appearance.h"
#include "core/data_files.h"
#include "core/deep_config.h"
#include "core/schedule.h"
#include "core/segment.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/session_records.h"
#include "tests/support/write_limits.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Records what would go to the phone.
class RecordingPhoneLink : public PhoneLink {
public:
    using PhoneLink::PhoneLink;
    QList<PhoneThought> sent;
    void sendThought(const PhoneThought &t) override { sent.append(t); }
};

class AppDataTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    FakeClock clock{instant::fromDateTime(QDateTime(QDate(2026, 5, 2), QTime(7, 8, 9), QTimeZone::utc()))};
    std::unique_ptr<JSONStore> store;
    RecordingPhoneLink *link = nullptr;

    std::unique_ptr<AppData> open()
    {
        store = std::make_unique<JSONStore>(tmp.path(), clock);
        return std::make_unique<AppData>(*store, clock, [this](JSONStore &s, std::function<void(const QString &)> log) {
            auto l = std::make_unique<RecordingPhoneLink>(s, std::move(log));
            link = l.get();
            return std::unique_ptr<PhoneLink>(std::move(l));
        });
    }
    QString path(const QString &name) const { return tmp.path() + "/" + name; }
    QByteArray read(const QString &name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList logLines() const { return QString::fromUtf8(read("events.log")).split('\n', Qt::SkipEmptyParts); }
};

TEST_F(AppDataTest, FirstLaunchGivesDefaultsAndWritesNothing)
{
    auto data = open();
    ASSERT_EQ(data->profiles().size(), 2);
    EXPECT_EQ(data->profiles()[0].name, QStringLiteral("زبان"));
    EXPECT_EQ(data->profiles()[0].mode, SessionMode::deep);
    EXPECT_EQ(data->profiles()[1].name, QStringLiteral("کار"));
    EXPECT_EQ(data->profiles()[1].mode, SessionMode::pomodoro);
    EXPECT_TRUE(data->thoughts().isEmpty());
    EXPECT_TRUE(data->history().isEmpty());
    EXPECT_TRUE(data->clearedHistory().isEmpty());
    EXPECT_EQ(data->settings(), AppSettings());
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());

    // Without a saved list, each launch makes new default profiles.
    const QUuid first = data->profiles()[0].id;
    data.reset();
    EXPECT_NE(open()->profiles()[0].id, first);
}

TEST_F(AppDataTest, AssignmentsAlwaysSaveButNotifyOnlyOnChange)
{
    auto data = open();
    QSignalSpy spy(data.get(), &AppData::profilesChanged);
    data->setProfiles(data->profiles());
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(QFile::exists(path("profiles.json")));

    QList<Profile> changed = data->profiles();
    changed[1].pomodoro.workMinutes = 50;
    data->setProfiles(changed);
    EXPECT_EQ(spy.count(), 1);

    data.reset();
    EXPECT_EQ(open()->profiles(), changed);
}

TEST_F(AppDataTest, SettingsHookRunsOnEveryAssignment)
{
    auto data = open();
    int hooks = 0;
    data->onSettingsChange = [&] { ++hooks; };
    QSignalSpy spy(data.get(), &AppData::settingsChanged);

    data->setSettings(data->settings());
    EXPECT_EQ(hooks, 1);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(QFile::exists(path("settings.json")));

    AppSettings english = data->settings();
    english.language = AppLanguage::english;
    english.colorTheme = ColorTheme::dawn;
    data->setSettings(english);
    EXPECT_EQ(hooks, 2);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(Appearance::shared().language(), AppLanguage::english);
    EXPECT_EQ(Appearance::shared().theme(), ColorTheme::dawn);
    data->setSettings(AppSettings());
}

TEST_F(AppDataTest, ObserversHearOfAChangeOnceItIsSavedAndApplied)
{
    auto data = open();
    data->setSettings(AppSettings());
    // Each observer notes whether the file already holds what memory holds.
    QStringList heard;
    const auto inStep = [&](const char *what, const QString &file, qsizetype count) {
        heard << QString::fromLatin1(what) + (read(file).count("\"id\"") == count ? " in step" : " behind");
    };
    int hooks = 0;
    data->onSettingsChange = [&] { ++hooks; };
    QObject::connect(data.get(), &AppData::settingsChanged, [&] {
        const bool saved = read("settings.json").contains("\"en\"");
        const bool applied = Appearance::shared().language() == AppLanguage::english;
        heard << QStringLiteral("settings saved=%1 applied=%2 hooks=%3").arg(saved).arg(applied).arg(hooks);
    });
    QObject::connect(data.get(), &AppData::profilesChanged,
                     [&] { inStep("profiles", "profiles.json", data->profiles().size()); });
    QObject::connect(data.get(), &AppData::thoughtsChanged,
                     [&] { inStep("thoughts", "thoughts.json", data->thoughts().size()); });
    QObject::connect(data.get(), &AppData::historyChanged,
                     [&] { inStep("history", "history.json", data->history().size()); });
    QObject::connect(data.get(), &AppData::clearedHistoryChanged,
                     [&] { inStep("cleared", "history-cleared.json", data->clearedHistory().size()); });

    AppSettings english;
    english.language = AppLanguage::english;
    data->setSettings(english);
    data->setProfiles({Profile(QStringLiteral("Reading"), SessionMode::deep)});
    data->addThought(QStringLiteral("idea"));
    const ActiveSession s(QStringLiteral("Reading"), SessionMode::deep, QString(), 0, Schedule::deep(DeepConfig()), {},
                          {});
    data->prependHistory(SessionRecord(s, 60, SessionOutcome::aborted, std::nullopt));
    data->clearHistory();
    heard.removeDuplicates();
    const QStringList expected = {"settings saved=1 applied=1 hooks=1", "profiles in step", "thoughts in step",
                                  "history in step", "cleared in step"};
    EXPECT_EQ(heard, expected);
    data->setSettings(AppSettings());
}

TEST_F(AppDataTest, BrokenSettingsFileGivesDefaults)
{
    write("settings.json", "{not json");
    EXPECT_EQ(open()->settings(), AppSettings());
    write("settings.json", R"({"language":"de"})");
    EXPECT_EQ(open()->settings().language, AppLanguage::german);
}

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

TEST_F(AppDataTest, LogLinesAreStampedAndCannotBeForged)
{
    auto data = open();
    clock.advance(0.9);
    data->log(QStringLiteral("hidden Evil\n2026-01-01T00:00:00Z session finished\rx"));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], QStringLiteral("2026-05-02T07:08:09Z hidden Evil 2026-01-01T00:00:00Z session finished x"));
}

TEST_F(AppDataTest, EveryKindOfLineBreakIsReplacedInALogLine)
{
    const char16_t breaks[] = {u'\n', u'\r', u'\v', u'\f', 0x85, 0x2028, 0x2029};
    auto data = open();
    for (char16_t c : breaks)
        data->log(QStringLiteral("a") + QChar(c) + QStringLiteral("2026-01-01T00:00:00Z forged"));
    const QStringList lines = QString::fromUtf8(read("events.log")).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), int(std::size(breaks)));
    for (const QString &line : lines) {
        EXPECT_EQ(line, QStringLiteral("2026-05-02T07:08:09Z a 2026-01-01T00:00:00Z forged"));
        for (char16_t c : breaks)
            EXPECT_FALSE(line.contains(QChar(c))) << int(c);
    }
}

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

// A thought whose sealed message the phone would never read is not sent to it: the user
// hears so when it is parked, once for each such thought, and only with a phone paired.
TEST_F(AppDataTest, AThoughtTooLongForThePairedPhoneIsToldToStayHere)
{
    const QString tooLong(1500, QChar(0x0633));
    {
        auto data = open();
        data->addThought(tooLong);
        EXPECT_TRUE(data->takeNotices().isEmpty()) << "no phone paired";
    }
    write("phone-link.json", R"({"pairing":{"id":")" + QByteArray(16, 7).toBase64() + R"(","key":")"
                                 + QByteArray(32, 9).toBase64() + R"("},"isConfirmed":true})");
    auto data = open();
    ASSERT_TRUE(data->phoneLink().isPaired());
    const QList<DataNotice> told{{DataNotice::Kind::thoughtStaysHere, {}, {}}};
    data->addThought(QStringLiteral("short"));
    data->addThought(QString(1000, QChar(0x0633)));
    EXPECT_TRUE(data->takeNotices().isEmpty());
    data->addThought(tooLong + QStringLiteral(" 2"));
    EXPECT_EQ(data->takeNotices(), told);
    // Edited again, still too long: told already.
    QList<Thought> list = data->thoughts();
    list[0].text += QStringLiteral(" more");
    data->setThoughts(list);
    EXPECT_TRUE(data->takeNotices().isEmpty());
    // The one parked before the pairing, edited now.
    list = data->thoughts();
    list.last().done = true;
    data->setThoughts(list);
    EXPECT_EQ(data->takeNotices(), told);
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

TEST_F(AppDataTest, OversizedLogIsDroppedAtLaunch)
{
    for (qint64 size : {qint64(1'000'000), qint64(1'000'001)}) {
        SCOPED_TRACE(size);
        write("events.log", QByteArray(size, 'x'));
        auto data = open();
        EXPECT_EQ(QFile::exists(path("events.log")), size <= 1'000'000);
    }
}

TEST_F(AppDataTest, QuoteDrawsAreSavedAndContinueAfterARelaunch)
{
    auto data = open();
    QStringList seen;
    for (int i = 0; i < 10; ++i)
        seen << data->nextQuote(QuoteCategory::exit);
    // The draws share one save a moment later; quitting before then still writes it.
    EXPECT_FALSE(QFile::exists(path("quote-deck.json")));
    data.reset();
    EXPECT_TRUE(QFile::exists(path("quote-deck.json")));
    data = open();
    for (int i = 0; i < 10; ++i)
        seen << data->nextQuote(QuoteCategory::exit);
    // The exit set holds twenty texts: one full cycle across two launches, no repeats.
    EXPECT_EQ(QSet<QString>(seen.begin(), seen.end()).size(), 20);
}

TEST_F(AppDataTest, QuoteDrawsAreSavedShortlyWhileTheProgramRuns)
{
    auto data = open();
    data->nextQuote(QuoteCategory::rest);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path("quote-deck.json")); }, 5000));
    QFile deck(path("quote-deck.json"));
    ASSERT_TRUE(deck.open(QIODevice::ReadOnly));
    const QByteArray once = deck.readAll();
    deck.close();
    // A later draw is saved again.
    data->nextQuote(QuoteCategory::rest);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QFile f(path("quote-deck.json"));
            return f.open(QIODevice::ReadOnly) && f.readAll() != once;
        },
        5000));
}

TEST_F(AppDataTest, QuotesFollowTheCurrentLanguage)
{
    auto data = open();
    AppSettings german;
    german.language = AppLanguage::german;
    data->setSettings(german);
    const QString text = data->nextQuote(QuoteCategory::rest);
    const auto german_ = quoteCategory::sentences(QuoteCategory::rest, AppLanguage::german);
    EXPECT_NE(std::find(german_.begin(), german_.end(), QStringView(text)), german_.end());
    data->setSettings(AppSettings());
}

using testRecords::record;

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
        if (c.history)
            ASSERT_TRUE(files.save(*c.history, "history.json"));
        if (c.cleared)
            ASSERT_TRUE(files.save(*c.cleared, "history-cleared.json"));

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

TEST_F(AppDataTest, AddThoughtTrimsStampsAndSendsOnce)
{
    auto data = open();
    data->phoneLink();
    data->addThought(QStringLiteral(" \n\t "));
    EXPECT_TRUE(data->thoughts().isEmpty());
    EXPECT_FALSE(QFile::exists(path("events.log")));

    data->addThought(QStringLiteral("  call  the bank\n"));
    ASSERT_EQ(data->thoughts().size(), 1);
    const Thought t = data->thoughts().first();
    EXPECT_EQ(t.text, QStringLiteral("call  the bank"));
    EXPECT_EQ(t.updatedAt, clock.now());
    ASSERT_EQ(link->sent.size(), 1);
    EXPECT_FALSE(link->sent[0].deleted);
    EXPECT_EQ(logLines().last().section(' ', 1), QStringLiteral("thought parked"));

    data.reset();
    EXPECT_EQ(open()->thoughts(), QList<Thought>{t});
}

TEST_F(AppDataTest, ThoughtChangesStampOnlyWhatChangedAndReportDeletions)
{
    auto data = open();
    data->addThought("one");
    clock.advance(10);
    data->addThought("two");
    clock.advance(10);
    data->phoneLink();
    link->sent.clear();

    QList<Thought> list = data->thoughts();
    const Instant oneStamp = *list[1].updatedAt;
    list[0].done = true;
    data->setThoughts(list);
    EXPECT_EQ(data->thoughts()[0].updatedAt, clock.now());
    EXPECT_EQ(data->thoughts()[1].updatedAt, oneStamp);
    ASSERT_EQ(link->sent.size(), 1);
    EXPECT_TRUE(data->openThoughts().size() == 1 && data->openThoughts()[0].text == "one");

    link->sent.clear();
    data->setThoughts(data->thoughts());
    EXPECT_TRUE(link->sent.isEmpty());

    clock.advance(5);
    data->setThoughts({data->thoughts()[0]});
    ASSERT_EQ(link->sent.size(), 1);
    EXPECT_TRUE(link->sent[0].deleted);
    EXPECT_EQ(link->sent[0].updatedAt, clock.now());
    EXPECT_EQ(link->sent[0].text, QStringLiteral("one"));
}

TEST_F(AppDataTest, ThoughtsFromThePhoneAreNotEchoed)
{
    auto data = open();
    PhoneLink &l = data->phoneLink();
    Thought fromPhone(QStringLiteral("phone note"), clock.now());
    l.onThought(fromPhone.message(clock.now(), false));
    ASSERT_EQ(data->thoughts().size(), 1);
    EXPECT_TRUE(link->sent.isEmpty());
    EXPECT_EQ(logLines().size(), 1);

    // A deletion of an unknown thought changes nothing and logs nothing.
    l.onThought(Thought("x", 1).message(1, true));
    EXPECT_EQ(logLines().size(), 1);
}

TEST_F(AppDataTest, PairingSendsTheFiftyNewestThoughts)
{
    QList<Thought> many;
    for (int i = 0; i < 120; ++i)
        many.append(Thought(QString::number(i), 1000 - i));
    auto data = open();
    data->phoneLink();
    data->setThoughts(many);
    link->sent.clear();
    link->onPaired();
    ASSERT_EQ(link->sent.size(), 50);
    EXPECT_EQ(link->sent.first().text, QStringLiteral("0"));
    EXPECT_EQ(link->sent.last().text, QStringLiteral("49"));
    EXPECT_EQ(link->sent.first().updatedAt, *data->thoughts().first().updatedAt);
}

// A relay that delivers an older message late must not bring back a deleted thought, on
// either side's deletion, also after a relaunch; the thought list keeps its plain form.
TEST_F(AppDataTest, DeletedThoughtsStayDeletedAgainstLateMessages)
{
    auto data = open();
    PhoneLink &l = data->phoneLink();
    data->addThought(QStringLiteral("deleted here"));
    const Thought here = data->thoughts().first();
    clock.advance(10);
    data->setThoughts({});

    const Thought phone(QStringLiteral("deleted on the phone"), clock.now());
    l.onThought(phone.message(clock.now(), false));
    clock.advance(10);
    l.onThought(phone.message(clock.now(), true));
    ASSERT_TRUE(data->thoughts().isEmpty());

    data.reset();
    data = open();
    PhoneLink &relaunched = data->phoneLink();
    struct Case {
        const char *name;
        PhoneThought message;
    };
    const Case cases[] = {
        {"an edit made before it was deleted here", here.message(here.changedAt() + 5, false)},
        {"the phone's first version, replayed", phone.message(phone.createdAt, false)},
        {"an edit from just before the phone deleted it", phone.message(clock.now() - 1, false)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        relaunched.onThought(c.message);
        EXPECT_TRUE(data->thoughts().isEmpty());
    }
    // A real edit after the deletion still comes through.
    relaunched.onThought(phone.message(clock.now() + 1, false));
    EXPECT_EQ(data->thoughts().size(), 1);
    // Today's readers of the thought list read it as ever: a plain array of thoughts.
    EXPECT_TRUE(read("thoughts.json").startsWith('['));
    EXPECT_TRUE(QFile::exists(path("thought-tombstones.json")));
}

TEST_F(AppDataTest, ThoughtsFromThePhoneGiveOneLinePerWindow)
{
    auto data = open();
    PhoneLink &l = data->phoneLink();
    for (int i = 0; i < 5; ++i)
        l.onThought(Thought(QString::number(i), clock.now()).message(clock.now(), false));
    EXPECT_EQ(data->thoughts().size(), 5);
    EXPECT_EQ(logLines().size(), 1);
}

TEST_F(AppDataTest, TheLogKeepsItsBoundWhileRunningWithTheNewestLines)
{
    auto data = open();
    const QString line(200, QLatin1Char('x'));
    for (int i = 0; i < 6000; ++i)
        data->log(line + QString::number(i));
    const QByteArray log = read("events.log");
    EXPECT_LE(log.size(), AppData::logLimitBytes);
    EXPECT_GT(log.size(), AppData::logLimitBytes / 4);
    // Whole lines, the newest last.
    EXPECT_TRUE(log.endsWith(line.toUtf8() + "5999\n"));
    EXPECT_EQ(QString::fromUtf8(log).split('\n', Qt::SkipEmptyParts).first().section(' ', 1).left(200), line);
    EXPECT_EQ(QFile::permissions(path("events.log")) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
}

} // namespace

TEST_F(AppDataTest, ATrimTheDiskRefusesKeepsTheOldLogAndIsTriedAgainLater)
{
    QByteArray lines;
    for (int i = 0; lines.size() < AppData::logLimitBytes - 300; ++i)
        lines += "2026-05-02T07:08:09Z could not save history.json, kept in memory " + QByteArray::number(i) + '\n';
    write("events.log", lines);
    auto data = open();
    {
        FileSizeLimit full(16);
        data->log(QString(400, QLatin1Char('y')));
        data->log(QStringLiteral("one more"));
    }
    EXPECT_EQ(read("events.log"), lines) << "the failed trim keeps the old log whole";

    // With room again the log takes new lines and keeps its bound.
    const QString line(200, QLatin1Char('x'));
    for (int i = 0; i < 1000; ++i)
        data->log(line + QString::number(i));
    const QByteArray log = read("events.log");
    EXPECT_LE(log.size(), AppData::logLimitBytes);
    EXPECT_TRUE(log.endsWith(line.toUtf8() + "999\n"));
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
