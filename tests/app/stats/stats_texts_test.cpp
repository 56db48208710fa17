/*
 * Checks the exact wording of the statistics texts in English, German and Persian, invisible
 * direction marks included. Expected strings are built from the same parts: a mark for the
 * interface language's direction, then outside text wrapped in isolates, then the translated
 * words. The functions are called directly, with no window or stored history.
 */
#include "app/stats/stats_texts.h"
#include "core/project_slots.h"
#include "tests/app/stats/stats_fixture.h"

using namespace statsTest;

namespace {

constexpr QChar lrm(0x200E);
constexpr QChar rlm(0x200F);

// Wraps text in a first-strong isolate and its closing mark, so a name takes its direction from
// its own letters and cannot reorder the words around it.
QString iso(const QString &s)
{
    return QChar(0x2068) + s + QChar(0x2069);
}

} // namespace

TEST(StatsTexts, SessionDetailsNameTheProfileOnlyWhenTheTitleShowsTheGoal)
{
    const Instant march3 = at(2026, 3, 3, 9);
    // An absent round count drops that part, while 0 still reads "0 full rounds". Part minutes
    // round up, so 61 seconds give "2 min".
    const struct {
        const char *what;
        QString name, intent;
        double focused;
        std::optional<qint64> rounds;
        qint64 returns;
        AppLanguage language;
        QString expected;
    } cases[] = {
        {"no intent", "Work", "", 6000, 4, 1, AppLanguage::english,
         lrm + QStringLiteral("3 Mar, 1 hr 40 min of focus, 4 full rounds, 1 return")},
        {"intent", "Work", "Draft", 6000, 4, 1, AppLanguage::english,
         lrm + iso("Work") + QStringLiteral(", 3 Mar, 1 hr 40 min of focus, 4 full rounds, 1 return")},
        {"spaces count as an intent", "Work", "  ", 61, std::nullopt, 0, AppLanguage::english,
         lrm + iso("Work") + QStringLiteral(", 3 Mar, 2 min of focus, 0 returns")},
        {"empty profile name", "", "Draft", 0, 0, 2, AppLanguage::english,
         lrm + iso("") + QStringLiteral(", 3 Mar, 0 min of focus, 0 full rounds, 2 returns")},
        {"Persian name in English", QStringLiteral("کار، ۲"), "x", 1500, std::nullopt, 1, AppLanguage::english,
         lrm + iso(QStringLiteral("کار، ۲")) + QStringLiteral(", 3 Mar, 25 min of focus, 1 return")},
        {"German", "Arbeit", "", 1500, 1, 3, AppLanguage::german,
         lrm + QStringLiteral("3. März, 25 Min. Fokus, 1 volle Runde, 3-mal zurück")},
        {"Persian", "Work", "x", 1500, 2, 1, AppLanguage::persian,
         rlm + iso("Work") + QStringLiteral("، ۱۲ اسفند، ۲۵ دقیقه تمرکز، ۲ دور کامل، ۱ برگشت")},
    };
    for (const auto &c : cases) {
        SessionRecord r = record(c.name, march3, c.focused, c.rounds, c.returns, c.intent);
        EXPECT_EQ(statsTexts::sessionDetails(c.language, r, utcZone), c.expected) << c.what;
    }
}

TEST(StatsTexts, EndedEarlyAndDayShareKeepOutsideTextIsolated)
{
    EXPECT_EQ(statsTexts::endedEarly(AppLanguage::persian, QStringLiteral("Meeting")),
              rlm + QStringLiteral("زودتر تمام شد: ") + iso("Meeting"));
    // A null reason still leaves the label and an empty isolate pair.
    EXPECT_EQ(statsTexts::endedEarly(AppLanguage::english, QString()), lrm + QStringLiteral("Ended early: ") + iso(""));
    EXPECT_EQ(statsTexts::dayShare(AppLanguage::german, ProjectSlots::otherName, 90),
              lrm + iso("Andere") + ": 1 Std. 30 Min.");
    // The amount here is in seconds, so 60 reads as one minute, whereas dayShare above takes
    // minutes.
    EXPECT_EQ(statsTexts::projectHelp(AppLanguage::persian, ProjectSlots::otherName, 60, 3),
              rlm + iso(QStringLiteral("بقیه")) + QStringLiteral(": ۱ دقیقه، ۳ جلسه"));
    // A project's own name is never looked up, even when it reads like an interface word.
    EXPECT_EQ(statsTexts::projectName(AppLanguage::german, "Other"), "Other");
}
