// The program's data: its first launch, the settings and profiles, the log and the quotes.

#include "app/app_data.h"
#include "app/ui/appearance.h"
#include "core/schedule.h"
#include "tests/app/app_data_fixture.h"
#include "tests/support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

using namespace app_data_test;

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
