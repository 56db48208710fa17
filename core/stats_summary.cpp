/*
 * Turns a session history into the totals, the project ranking and the stacked daily chart of one
 * period. The constructor takes a lower time bound from the calendar, filters the records by it
 * and gives each a bucket index. It sums per bucket for the ranking, then per day and bucket for
 * the chart segments. That index addresses the key list, the sums and the day table alike, so all
 * of them rest on the order bucketKeys returns. Moments become zoned dates for calendar steps and
 * return as instants.
 */
#include "core/stats_summary.h"

#include "core/day_segment.h"
#include "core/project_slots.h"
#include "core/project_total.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace {

QDateTime toZoned(Instant t, const QTimeZone &zone)
{
    const double unixSeconds = instant::toUnixSeconds(t);
    // Floor, not truncation, keeps moments before 1970 in the millisecond that holds them: -0.5
    // becomes -1, not 0, which could already be the next day.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(unixSeconds * 1000.0)), zone);
}

Instant fromDateTime(const QDateTime &dt)
{
    return instant::fromUnixSeconds(double(dt.toMSecsSinceEpoch()) / 1000.0);
}

// Gives nothing when the date is invalid or the zone yields no valid start, so each caller picks
// its own fallback.
std::optional<Instant> dayStart(const QDate &date, const QTimeZone &zone)
{
    if (!date.isValid())
        return std::nullopt;
    const QDateTime start = date.startOfDay(zone);
    if (!start.isValid())
        return std::nullopt;
    return fromDateTime(start);
}

// The length of the daily chart, not the span of the totals: today has no chart, and the whole
// history charts its last 30 days only.
int dayCount(StatsPeriod period)
{
    switch (period) {
    case StatsPeriod::today: return 0;
    case StatsPeriod::week: return 7;
    case StatsPeriod::month:
    case StatsPeriod::all: return 30;
    }
    return 0;
}

} // namespace

Instant statsCalendar::startOfDay(Instant t, const QTimeZone &zone)
{
    return dayStart(toZoned(t, zone).date(), zone).value_or(t);
}

std::optional<Instant> statsCalendar::startOfDay(Instant t, qint64 days, const QTimeZone &zone)
{
    return dayStart(toZoned(t, zone).date().addDays(days), zone);
}

Instant statsCalendar::addDays(Instant t, qint64 days, const QTimeZone &zone)
{
    const QDateTime moved = toZoned(t, zone).addDays(days);
    return moved.isValid() ? fromDateTime(moved) : t;
}

QList<QString> StatsSummary::bucketKeys(const ProjectSlots &projectSlots)
{
    QList<QString> keys = projectSlots.names();
    // When appended, this key sits at index names().size(), which is the fallback the constructor
    // uses for otherBucket; the two must change together.
    if (!projectSlots.slot(ProjectSlots::otherName))
        keys.append(ProjectSlots::otherName);
    return keys;
}

StatsSummary::StatsSummary(const QList<SessionRecord> &input, StatsPeriod period, Instant now, const QTimeZone &zone)
    : StatsSummary(input, period, now, zone, ProjectSlots(input))
{}

StatsSummary::StatsSummary(const QList<SessionRecord> &input, StatsPeriod period, Instant now, const QTimeZone &zone,
                           const ProjectSlots &projectSlots)
{
    const QList<QString> keys = bucketKeys(projectSlots);
    // Records without a slot fall in the other bucket, which is the slot of a project
    // named like it when there is one.
    const int otherBucket = projectSlots.slot(ProjectSlots::otherName).value_or(int(projectSlots.names().size()));

    const QDate today = toZoned(now, zone).date();
    const Instant todayStart = dayStart(today, zone).value_or(now);
    std::optional<Instant> bound;
    // Today is itself one of the days, so a week reaches back 6 days and a month 29: on the 10th,
    // a week starts with the 4th. The whole history leaves the bound empty.
    if (period == StatsPeriod::today)
        bound = todayStart;
    else if (period == StatsPeriod::week)
        bound = dayStart(today.addDays(-6), zone).value_or(todayStart);
    else if (period == StatsPeriod::month)
        bound = dayStart(today.addDays(-29), zone).value_or(todayStart);

    if (!bound) {
        records = input;
    } else {
        for (const SessionRecord &r : input)
            if (r.startedAt >= *bound)
                records.append(r);
    }

    // Each distinct raw name is looked up once.
    QHash<QString, int> bucketOfName;
    auto bucketOf = [&](const QString &name) {
        auto it = bucketOfName.constFind(name);
        if (it != bucketOfName.cend())
            return *it;
        const int b = projectSlots.slot(name).value_or(otherBucket);
        bucketOfName.insert(name, b);
        return b;
    };

    // Runs parallel to records: entry i is the bucket of records[i], used again for the chart.
    QList<int> recordBucket;
    recordBucket.reserve(records.size());
    QList<double> bucketSeconds(keys.size(), 0.0);
    QList<qint64> bucketSessions(keys.size(), 0);
    QList<bool> bucketUsed(keys.size(), false);
    QList<int> firstUse; // buckets in order of their first record
    for (const SessionRecord &r : records) {
        focusedSeconds += r.focusedSeconds;
        rounds += r.completedRounds.value_or(0);
        returns += r.returns;
        const int b = bucketOf(r.profileName);
        recordBucket.append(b);
        // A flag rather than a sum above zero marks use, so a project whose sessions hold no
        // focused time still gets its row.
        if (!bucketUsed[b]) {
            bucketUsed[b] = true;
            firstUse.append(b);
        }
        bucketSeconds[b] += r.focusedSeconds;
        bucketSessions[b] += 1;
    }
    sessions = records.size();

    for (int b : firstUse)
        byProject.append(ProjectTotal{keys[b], bucketSeconds[b], bucketSessions[b]});
    // Equal seconds fall back to the name, because std::sort promises no order among equal
    // elements.
    std::sort(byProject.begin(), byProject.end(), [](const ProjectTotal &a, const ProjectTotal &b) {
        if (a.seconds != b.seconds)
            return a.seconds > b.seconds;
        return projectText::less(a.name, b.name);
    });

    const int n = dayCount(period);
    if (n == 0)
        return;
    QList<Instant> ends;
    for (int k = -(n - 1); k <= 0; ++k) {
        const QDate date = today.addDays(k);
        const std::optional<Instant> start = dayStart(date, zone);
        // A day the zone cannot form is left out of both lists, which keeps days[d] and ends[d] a
        // pair.
        if (!start)
            continue;
        const std::optional<Instant> next = dayStart(date.addDays(1), zone);
        days.append(*start);
        // The next day's start ends the day, so a 23-hour day stays 23 hours; 86400 seconds serves
        // only when that start is missing.
        ends.append(next.value_or(*start + 86400.0));
    }
    if (days.isEmpty())
        return;

    // Each record's day is found once, by the day bounds, not by a calendar per day.
    const qsizetype dayTotal = days.size();
    const qsizetype bucketTotal = keys.size();
    // One row per day, one column per bucket: with 7 buckets, day 2 and bucket 3 meet at 2 * 7 + 3
    // = 17.
    QList<double> sums(dayTotal * bucketTotal, 0.0);
    for (qsizetype i = 0; i < records.size(); ++i) {
        const Instant t = records[i].startedAt;
        // Records outside the chart are skipped here but stay in the totals above.
        if (t < days.first() || t >= ends.last())
            continue;
        // Finds the first day that starts after t, so the one before it holds t: a record exactly
        // at days[3] gives 4 - 1 = 3. The check against ends[d] then drops a moment that falls in
        // the gap of a left-out day.
        const auto it = std::upper_bound(days.cbegin(), days.cend(), t);
        const qsizetype d = (it - days.cbegin()) - 1;
        if (d < 0 || t >= ends[d])
            continue;
        // All of a session's focus goes to the day it started, even when it ran past midnight.
        sums[d * bucketTotal + recordBucket[i]] += records[i].focusedSeconds;
    }
    for (qsizetype d = 0; d < dayTotal; ++d) {
        // Each day stacks from zero in minutes: buckets of 1500 and 600 seconds become 0 to 25 and
        // 25 to 35. Empty buckets leave no segment.
        double cursor = 0;
        for (qsizetype b = 0; b < bucketTotal; ++b) {
            const double seconds = sums[d * bucketTotal + b];
            if (!(seconds > 0))
                continue;
            const double end = cursor + seconds / 60.0;
            segments.append(DaySegment{days[d], keys[b], cursor, end});
            cursor = end;
        }
    }
}
