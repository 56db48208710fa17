#pragma once

#include "core/instant.h"
#include "core/session_record.h"

#include <QList>
#include <QString>
#include <optional>

// The span of history the statistics look at.
enum class StatsPeriod { today, week, month, all };

namespace statsPeriod {
const QList<StatsPeriod> &allCases();
QString rawValue(StatsPeriod period);
// Exact match of the raw text (canonically equivalent forms count as equal).
std::optional<StatsPeriod> fromRawValue(const QString &raw);
} // namespace statsPeriod

// Project names compare as text under canonical equivalence: no trimming, no case folding.
namespace projectText {
// The composed form under which equivalent names become identical.
QString key(const QString &name);
bool equal(const QString &a, const QString &b);
// Order by Unicode scalar values of the composed forms; no locale rules.
bool less(const QString &a, const QString &b);
} // namespace projectText

// The five projects used first over a history own a chart colour each; every later
// project shares the "other" bucket.
class ProjectSlots {
public:
    static constexpr int maximum = 5;
    // A key, never shown: the views show the localized word for "other" in its place.
    static const QString otherName;

    ProjectSlots() = default;
    // Any order of records: the earliest start wins; equal starts keep the given order.
    explicit ProjectSlots(const QList<SessionRecord> &records);

    const QList<QString> &names() const { return names_; }
    std::optional<int> slot(const QString &name) const;

    bool operator==(const ProjectSlots &other) const;

private:
    QList<QString> names_;
    QList<QString> keys_; // composed forms of names_
};

// One project's totals in the chosen period.
struct ProjectTotal {
    QString name;
    double seconds = 0;
    qint64 sessions = 0;

    const QString &id() const { return name; }
    bool operator==(const ProjectTotal &) const = default;
};

// One project's piece of one day's stacked bar, in minutes of focus from the bar's foot.
struct DaySegment {
    Instant day = 0; // first instant of the calendar day
    QString project;
    double startMinutes = 0;
    double endMinutes = 0;

    // The day as seconds since 1970 in shortest exact decimal form, "-", the project.
    QString id() const;
    bool operator==(const DaySegment &) const = default;
};
