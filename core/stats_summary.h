#pragma once

#include "core/day_segment.h"
#include "core/project_slots.h"
#include "core/project_total.h"
#include "core/stats_types.h"

#include <QTimeZone>

// Calendar-day arithmetic in one time zone. Day starts come from dates, never from adding
// hours to a moment: a day may be 23 or 25 hours long, or begin at 01:00 when the clocks
// jump at midnight.
namespace statsCalendar {
// First instant of the calendar day that holds `t`.
Instant startOfDay(Instant t, const QTimeZone &zone);
// First instant of the day `days` calendar days after the one holding `t`; none when the
// zone cannot form it.
std::optional<Instant> startOfDay(Instant t, qint64 days, const QTimeZone &zone);
// The same wall-clock time `days` calendar days later (for a moment that is not a day start).
Instant addDays(Instant t, qint64 days, const QTimeZone &zone);
} // namespace statsCalendar

// The figures of one period, computed from a history. A pure function of the records, the
// period, the moment and the zone; it is rebuilt for every look and never stored.
struct StatsSummary {
    QList<SessionRecord> records; // the period's records, in input order
    double focusedSeconds = 0;
    qint64 sessions = 0;
    qint64 rounds = 0;
    qint64 returns = 0;
    QList<ProjectTotal> byProject; // most focus first, then by name
    QList<Instant> days;           // day starts of the daily chart, oldest first
    QList<DaySegment> segments;    // by day, then in bucket order

    StatsSummary() = default;
    StatsSummary(const QList<SessionRecord> &records, StatsPeriod period, Instant now, const QTimeZone &zone);
    // With the slots of the same records already at hand, so a long history is not
    // sorted twice.
    StatsSummary(const QList<SessionRecord> &records, StatsPeriod period, Instant now, const QTimeZone &zone,
                 const ProjectSlots &projectSlots);

    bool operator==(const StatsSummary &) const = default;

    // Bucket keys in stacking order: the slot names, then the other bucket, each distinct
    // key once (a project that is itself named like the other bucket shares that bucket).
    static QList<QString> bucketKeys(const ProjectSlots &projectSlots);
};
