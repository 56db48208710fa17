/*
 * Checks how a list of session records becomes the totals and stacked day bars of the statistics.
 * Records built in memory go into StatsSummary with a period, a fixed now and an explicit time
 * zone, so the results do not depend on the machine's clock or zone. ProjectSlots gives the five
 * earliest used project names a slot. StatsSummary keeps the records of the period, sums them per
 * project, gathers names without a slot under ProjectSlots::otherName and stacks DaySegments on
 * calendar days. The tests share only constants, so their order does not matter.
 */
#include "core/day_segment.h"
#include "core/project_slots.h"
#include "core/project_total.h"
#include "core/stats_summary.h"
#include "tests/support/session_records.h"

#include <gtest/gtest.h>

namespace {

QTimeZone zone(const char *id)
{
    return QTimeZone(QByteArray(id));
}

// Reads the fields as wall-clock time in z, so the same numbers give different instants in
// different zones. The hour defaults to noon, well away from the edges of the day, for tests where
// only the date matters.
Instant at(const QTimeZone &z, int y, int mo, int d, int h = 12, int mi = 0, int s = 0)
{
    return instant::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s), z));
}

using testRecords::record;

QStringList names(const QList<ProjectTotal> &totals)
{
    QStringList out;
    for (const ProjectTotal &t : totals)
        out << t.name;
    return out;
}

QDateTime local(Instant t, const QTimeZone &z)
{
    return instant::toDateTime(t).toTimeZone(z);
}

// UTC has no clock changes, so in the tests that use it a day is 86400 seconds long and seconds
// can be added freely.
const QTimeZone utcZone = QTimeZone::utc();

} // namespace

TEST(StatsPeriod, RawValuesAreExact)
{
    EXPECT_EQ(statsPeriod::allCases(),
              (QList<StatsPeriod>{StatsPeriod::today, StatsPeriod::week, StatsPeriod::month, StatsPeriod::all}));
    for (StatsPeriod p : statsPeriod::allCases())
        EXPECT_EQ(statsPeriod::fromRawValue(statsPeriod::rawValue(p)), p);
    // Near misses must be refused: matching does not ignore case, trim spaces or accept a longer
    // word.
    for (const char *bad : {"Week", " week", "", "weeks"})
        EXPECT_EQ(statsPeriod::fromRawValue(QString::fromUtf8(bad)), std::nullopt) << bad;
}

TEST(ProjectSlots, FirstFiveNamesInOrderOfFirstUse)
{
    // A is used twice but takes one slot. F is the sixth distinct name by start time, so it gets
    // none.
    const QList<SessionRecord> oldestFirst{record("A", 10, 600), record("B", 20, 600), record("A", 25, 600),
                                           record("C", 30, 600), record("D", 40, 600), record("E", 50, 600),
                                           record("F", 60, 600), record("F", 70, 600)};
    // The reversed list must give the same slots, which shows that the start times decide and not
    // the position in the list.
    QList<SessionRecord> newestFirst(oldestFirst.crbegin(), oldestFirst.crend());
    for (const auto &list : {oldestFirst, newestFirst}) {
        const ProjectSlots projectSlots(list);
        EXPECT_EQ(projectSlots.names(), (QList<QString>{"A", "B", "C", "D", "E"}));
        EXPECT_EQ(projectSlots.slot("E"), 4);
        EXPECT_EQ(projectSlots.slot("F"), std::nullopt);
        EXPECT_EQ(projectSlots.slot(ProjectSlots::otherName), std::nullopt);
    }
    EXPECT_TRUE(ProjectSlots(QList<SessionRecord>{}).names().isEmpty());
    EXPECT_EQ(ProjectSlots(QList<SessionRecord>{}).slot(ProjectSlots::otherName), std::nullopt);
}

TEST(ProjectSlots, EqualStartsKeepTheGivenOrder)
{
    // Y and X both start at 5, when four names already have slots and one slot is left. The
    // position in the list breaks the tie, so Y takes index 4. An unstable sort by start could
    // swap the two.
    const QList<SessionRecord> list{record("A", 1, 600), record("B", 2, 600), record("C", 3, 600),
                                    record("D", 4, 600), record("Y", 5, 600), record("X", 5, 600)};
    EXPECT_EQ(ProjectSlots(list).slot("Y"), 4);
    EXPECT_EQ(ProjectSlots(list).slot("X"), std::nullopt);
}

TEST(ProjectSlots, NamesCompareUnderCanonicalEquivalenceOnly)
{
    const QString composed = QString::fromUtf8("Caf\u00E9");
    const QString decomposed = QString::fromUtf8("Cafe\u0301");
    // The first two names differ in their code units but are canonically equivalent, so they share
    // slot 0 under the spelling used first. Case and a trailing space still separate names, which
    // leaves three slots for four records.
    const ProjectSlots projectSlots(
        {record(composed, 1, 600), record(decomposed, 2, 600), record("cafe", 3, 600), record("Cafe ", 4, 600)});
    EXPECT_EQ(projectSlots.names(), (QList<QString>{composed, "cafe", "Cafe "}));
    EXPECT_EQ(projectSlots.slot(decomposed), 0);
    EXPECT_EQ(projectSlots.slot("Cafe"), std::nullopt);
}

TEST(ProjectSlots, OtherNameIsAnOrdinaryProjectForTheSlots)
{
    // Four letters of two UTF-8 bytes each. An invisible character slipped into the literal would
    // change the length.
    EXPECT_EQ(ProjectSlots::otherName.toUtf8().size(), 8);
    const ProjectSlots projectSlots({record("A", 1, 600), record(ProjectSlots::otherName, 2, 600)});
    EXPECT_EQ(projectSlots.slot(ProjectSlots::otherName), 1);
}

TEST(DaySegment, IdIsTheDayInShortestSecondsThenTheProject)
{
    const struct {
        double unixSeconds;
        const char *id;
    } cases[] = {{0, "0.0-Writing"}, {-86400, "-86400.0-Writing"}, {1700000000, "1700000000.0-Writing"}};
    for (const auto &c : cases) {
        // The id shows the day in Unix seconds, and a day before 1970 keeps its minus sign in
        // front of the separating hyphen.
        const DaySegment s{instant::fromUnixSeconds(c.unixSeconds), "Writing", 0, 1};
        EXPECT_EQ(s.id(), QString::fromUtf8(c.id));
    }
}

TEST(StatsSummary, PeriodBoundsAtDayStartsAroundMidnight)
{
    const QTimeZone berlin = zone("Europe/Berlin");
    // Five minutes past midnight, so counting back in 24-hour steps from now would miss the day
    // starts. The week reaches back six days, to 15 - 6 = 9 June. The month reaches back 29 days,
    // to 17 May: 15 days of May and 15 of June make 30.
    const Instant now = at(berlin, 2025, 6, 15, 0, 5);
    const struct {
        StatsPeriod period;
        Instant inside;
        Instant outside;
    } cases[] = {
        {StatsPeriod::today, at(berlin, 2025, 6, 15, 0, 0), at(berlin, 2025, 6, 14, 23, 59, 59)},
        {StatsPeriod::week, at(berlin, 2025, 6, 9, 0, 0), at(berlin, 2025, 6, 8, 23, 59, 59)},
        {StatsPeriod::month, at(berlin, 2025, 5, 17, 0, 0), at(berlin, 2025, 5, 16, 23, 59, 59)},
    };
    for (const auto &c : cases) {
        // One record sits on the first second of the period and the other one second earlier, so
        // exactly one may be kept.
        const StatsSummary s({record("A", c.inside, 600), record("A", c.outside, 600)}, c.period, now, berlin);
        ASSERT_EQ(s.sessions, 1) << statsPeriod::rawValue(c.period).toStdString();
        EXPECT_EQ(s.records.first().startedAt, c.inside);
    }
    const StatsSummary all({record("A", at(berlin, 2001, 1, 1), 600)}, StatsPeriod::all, now, berlin);
    EXPECT_EQ(all.sessions, 1);
}

TEST(StatsSummary, DaysAreCalendarDayStartsAcrossClockChanges)
{
    // Tehran (before 2022) and Santiago moved their clocks at midnight: on those days the
    // first instant is 01:00. Days added to a moment would drift onto the wrong day.
    const struct {
        const char *zoneId;
        QDate now;
        QDate changeDay;
    } cases[] = {
        {"Asia/Tehran", QDate(2021, 3, 25), QDate(2021, 3, 22)},
        {"America/Santiago", QDate(2022, 9, 14), QDate(2022, 9, 11)},
    };
    for (const auto &c : cases) {
        const QTimeZone z = zone(c.zoneId);
        const Instant now = at(z, c.now.year(), c.now.month(), c.now.day(), 18);
        const StatsSummary s({}, StatsPeriod::week, now, z);
        ASSERT_EQ(s.days.size(), 7) << c.zoneId;
        // The last entry is today, so entry i is the date of now plus i - 6. For Tehran, i = 3
        // gives 25 - 3 = 22 March, the change day, whose start must read 01:00.
        for (qsizetype i = 0; i < s.days.size(); ++i) {
            const QDateTime d = local(s.days[i], z);
            EXPECT_EQ(d.date(), c.now.addDays(i - 6)) << c.zoneId << " day " << i;
            EXPECT_EQ(d.time(), d.date() == c.changeDay ? QTime(1, 0) : QTime(0, 0)) << c.zoneId << " day " << i;
        }
        // A record at the first instant of the short day is on that day's bar.
        const Instant first = QDate(c.changeDay).startOfDay(z).toSecsSinceEpoch() - instant::kReferenceOffset;
        // The start of this record comes from startOfDay and not from at(), because 00:00 does not
        // exist on the change day.
        const StatsSummary withRecord({record("A", first, 1800)}, StatsPeriod::week, now, z);
        ASSERT_EQ(withRecord.segments.size(), 1);
        EXPECT_EQ(local(withRecord.segments.first().day, z).date(), c.changeDay);
    }
}

TEST(StatsSummary, LongDayOfAFallBackKeepsItsLateRecords)
{
    // Santiago put its clocks back at midnight of 2 April 2022: that day has 25 hours.
    const QTimeZone z = zone("America/Santiago");
    // 24.5 hours after midnight the clock reads 23:30 for the second time, still on 2 April. Code
    // that takes a day for 24 hours would put the record on 3 April.
    const Instant lateOnLongDay = at(z, 2022, 4, 2, 0, 0) + 24.5 * 3600;
    ASSERT_EQ(local(lateOnLongDay, z).date(), QDate(2022, 4, 2));
    const StatsSummary s({record("A", lateOnLongDay, 900)}, StatsPeriod::week, at(z, 2022, 4, 5), z);
    ASSERT_EQ(s.segments.size(), 1);
    EXPECT_EQ(local(s.segments.first().day, z).date(), QDate(2022, 4, 2));
}

TEST(StatsSummary, SessionSpanningMidnightBelongsToItsStartDay)
{
    const Instant now = at(utcZone, 2025, 3, 10, 9);
    // Runs from 23:30 to 00:30. The start alone decides: today leaves the session out, and the
    // week puts the full 60 minutes on 9 March instead of splitting them at midnight.
    const SessionRecord late = record("A", at(utcZone, 2025, 3, 9, 23, 30), 3600);
    EXPECT_EQ(StatsSummary({late}, StatsPeriod::today, now, utcZone).sessions, 0);
    const StatsSummary week({late}, StatsPeriod::week, now, utcZone);
    ASSERT_EQ(week.segments.size(), 1);
    EXPECT_EQ(week.segments.first().day, at(utcZone, 2025, 3, 9, 0));
    EXPECT_DOUBLE_EQ(week.segments.first().endMinutes, 60);
}

TEST(StatsSummary, FutureRecordsCountInTotalsButOnlyTodayGetsABar)
{
    const Instant now = at(utcZone, 2025, 3, 10, 9);
    // The periods have no upper end, so both records count: 600 + 1200 = 1800 seconds. The bars
    // stop at today, which leaves one segment of 600 / 60 = 10 minutes.
    const QList<SessionRecord> records{record("A", at(utcZone, 2025, 3, 10, 20), 600),
                                       record("A", at(utcZone, 2025, 3, 12, 8), 1200)};
    for (StatsPeriod p : statsPeriod::allCases()) {
        const StatsSummary s(records, p, now, utcZone);
        EXPECT_EQ(s.sessions, 2);
        EXPECT_DOUBLE_EQ(s.focusedSeconds, 1800);
        // The today period has an empty list of days, so there is no day to stack segments on.
        if (p == StatsPeriod::today) {
            EXPECT_TRUE(s.days.isEmpty());
            EXPECT_TRUE(s.segments.isEmpty());
        } else {
            ASSERT_EQ(s.segments.size(), 1);
            EXPECT_EQ(s.segments.first().day, s.days.last());
            EXPECT_DOUBLE_EQ(s.segments.first().endMinutes, 10);
        }
    }
}

TEST(StatsSummary, TotalsAndTheWorkedExample)
{
    const Instant now = at(utcZone, 2025, 3, 10, 20);
    const Instant day = at(utcZone, 2025, 3, 10, 8);
    // Slots A..E by first use, F sixth; the day holds C 1800, A 2700, A 900, F 600.
    QList<SessionRecord> history{record("F", day + 50, 600, 2, 1), record("A", day + 40, 900, std::nullopt, 2),
                                 record("A", day + 30, 2700, 4, 0), record("C", day + 20, 1800, 1, 3)};
    // The character code of the letter is added as seconds, 65 for A up to 69 for E, so the starts
    // follow the alphabet one second apart. These records of 2024 settle the slots while lying
    // outside the week.
    for (const char *n : {"A", "B", "C", "D", "E"})
        history.append(record(n, at(utcZone, 2024, 1, 1) + n[0], 60));
    const StatsSummary s(history, StatsPeriod::week, now, utcZone);
    EXPECT_EQ(s.sessions, 4);
    // 2 + 4 + 1 rounds, as the record without a round count adds nothing. The returns are 1 + 2 +
    // 0 + 3.
    EXPECT_EQ(s.rounds, 7);
    EXPECT_EQ(s.returns, 6);
    EXPECT_DOUBLE_EQ(s.focusedSeconds, 6000);
    // The largest total comes first. A has 2700 + 900 = 3600 seconds from two sessions, and the
    // 600 of F appear under the other name.
    EXPECT_EQ(s.byProject, (QList<ProjectTotal>{{"A", 3600, 2}, {"C", 1800, 1}, {ProjectSlots::otherName, 600, 1}}));
    ASSERT_EQ(s.days.size(), 7);
    // A segment starts where the one before it ends: 3600 seconds fill minutes 0 to 60, 1800 go on
    // to 90 and 600 to 100.
    EXPECT_EQ(s.segments, (QList<DaySegment>{{s.days.last(), "A", 0, 60},
                                             {s.days.last(), "C", 60, 90},
                                             {s.days.last(), ProjectSlots::otherName, 90, 100}}));
    // With all, old records count in the totals but in no bar.
    const StatsSummary all(history, StatsPeriod::all, now, utcZone);
    EXPECT_EQ(all.sessions, 9);
    EXPECT_EQ(all.days.size(), 30);
    EXPECT_EQ(all.segments, s.segments);
}

TEST(StatsSummary, SixthProjectStaysInTheOtherBucketEvenAlone)
{
    // F is the only project of the day, yet five older names hold the slots. Slots come from the
    // whole history and not from the records of the period, so choosing another period does not
    // move a project to another slot.
    QList<SessionRecord> history{record("F", at(utcZone, 2025, 3, 10, 8), 600)};
    for (const char *n : {"A", "B", "C", "D", "E"})
        history.append(record(n, at(utcZone, 2024, 1, 1) + n[0], 600));
    const StatsSummary s(history, StatsPeriod::today, at(utcZone, 2025, 3, 10, 9), utcZone);
    EXPECT_EQ(names(s.byProject), QStringList{ProjectSlots::otherName});
}

TEST(StatsSummary, EqualTotalsAreOrderedByCodePoint)
{
    // U+FF21 comes before U+1D400 by code point, though not by UTF-16 unit.
    const QString fullwidth = QString(QChar(0xFF21));
    // UTF-16 stores this character as the surrogates D835 DC00, and D835 is below FF21. Comparing
    // units would therefore reverse the two names.
    const QString mathBold = QString::fromUcs4(U"\U0001D400");
    const Instant t = at(utcZone, 2025, 3, 10, 8);
    // By start time the five slots go to b, U+1D400, a, U+FF21 and z, and zero comes sixth. In the
    // totals z leads with 120 seconds, and the four names tied at 60 are left to the code point
    // order.
    const StatsSummary s({record("b", t, 60), record(mathBold, t + 1, 60), record("a", t + 2, 60),
                          record(fullwidth, t + 3, 60), record("z", t + 4, 120), record("zero", t + 5, 0)},
                         StatsPeriod::today, at(utcZone, 2025, 3, 10, 9), utcZone);
    EXPECT_EQ(names(s.byProject), (QStringList{"z", "a", "b", fullwidth, mathBold, ProjectSlots::otherName}));
    // The sixth name shares the other bucket with nothing else; zero seconds keep an entry.
    EXPECT_EQ(s.byProject.size(), 6);
    EXPECT_EQ(s.byProject.last(), (ProjectTotal{ProjectSlots::otherName, 0, 1}));
}

TEST(StatsSummary, ProjectNamedLikeTheOtherBucketIsOneBucket)
{
    // "بقیه" is an ordinary Persian word; a profile of that name owns a slot here and the
    // sixth and seventh projects fall in the same-named bucket.
    const Instant day = at(utcZone, 2025, 3, 10, 8);
    QList<SessionRecord> history{record("G", day + 3, 300), record("F", day + 2, 600),
                                 record(ProjectSlots::otherName, day + 1, 1200), record("A", day, 60)};
    for (const char *n : {"A", "B", "C", "D"})
        history.append(record(n, at(utcZone, 2024, 1, 1) + n[0], 600));
    // Starting after A to D, this record takes the fifth slot, so F and G, first used in 2025,
    // find none left.
    history.append(record(ProjectSlots::otherName, at(utcZone, 2024, 1, 2), 600));
    const StatsSummary s(history, StatsPeriod::week, at(utcZone, 2025, 3, 10, 9), utcZone);
    EXPECT_EQ(s.sessions, 4);
    // The 1200 seconds of the slot join the 600 of F and the 300 of G: 2100 from three sessions.
    EXPECT_EQ(s.byProject, (QList<ProjectTotal>{{ProjectSlots::otherName, 2100, 3}, {"A", 60, 1}}));
    // An id is made of day and project, so separate segments for the slot and the bucket would
    // carry the same id twice and the set would be smaller. The sum shows that no time is lost:
    // 2100 + 60 = 2160 seconds, or 36 minutes.
    QSet<QString> ids;
    double stacked = 0;
    for (const DaySegment &seg : s.segments) {
        ids.insert(seg.id());
        stacked += seg.endMinutes - seg.startMinutes;
    }
    EXPECT_EQ(ids.size(), s.segments.size());
    EXPECT_DOUBLE_EQ(stacked, 2160.0 / 60);
}

TEST(StatsSummary, EmptyHistoryGivesTheDaysAndNothingElse)
{
    const Instant now = at(utcZone, 2025, 3, 10, 9);
    // The days follow from now and not from the records: six days before 10 March is 4 March.
    const StatsSummary week({}, StatsPeriod::week, now, utcZone);
    EXPECT_EQ(week.sessions, 0);
    EXPECT_TRUE(week.byProject.isEmpty());
    EXPECT_EQ(week.days.size(), 7);
    EXPECT_EQ(week.days.first(), at(utcZone, 2025, 3, 4, 0));
    EXPECT_TRUE(week.segments.isEmpty());
    EXPECT_TRUE(StatsSummary({}, StatsPeriod::today, now, utcZone).days.isEmpty());
}
