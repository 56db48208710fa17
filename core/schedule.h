#pragma once

#include "core/instant.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

struct PomodoroConfig;
struct DeepConfig;

enum class SegmentKind { work, shortBreak, longBreak, lockedBreak };

namespace segmentKind {
QString rawValue(SegmentKind kind);
std::optional<SegmentKind> fromRawValue(const QString &raw);
// Work and locked breaks are enforced; short and long breaks are free time.
bool isLocked(SegmentKind kind);
} // namespace segmentKind

// One block of a session plan; duration in seconds.
struct Segment {
    SegmentKind kind = SegmentKind::work;
    double duration = 0;

    bool operator==(const Segment &) const = default;
};

QJsonValue toJson(const Segment &segment);
bool fromJson(const QJsonValue &value, Segment &out);

// Where a session stands at one moment.
struct ScheduleStatus {
    qint64 segmentIndex = 0;
    SegmentKind kind = SegmentKind::work;
    double remainingInSegment = 0;
    double remainingTotal = 0;
    bool isFinished = false;

    bool isLocked() const { return !isFinished && segmentKind::isLocked(kind); }
    bool operator==(const ScheduleStatus &) const = default;
};

// The stateless plan rules; the current time is always passed in.
struct Schedule {
    static QList<Segment> pomodoro(const PomodoroConfig &config);
    static QList<Segment> deep(const DeepConfig &config);
    static double totalDuration(const QList<Segment> &segments);
    static ScheduleStatus status(const QList<Segment> &segments, Instant startedAt, Instant now);
    static QList<Segment> finishedWork(const QList<Segment> &segments, Instant startedAt, Instant now);
    static double focusedSeconds(const QList<Segment> &segments, Instant startedAt, Instant now);

    // Hand-edited profiles can hold huge values; plans are capped so building one stays
    // bounded. Ordinary plans never come near these limits.
    static constexpr qint64 kMaxMinutes = 7 * 24 * 60; // one week per value
    static constexpr qint64 kMaxCycles = 1000;
    // More segments, or a longer one, than plan building can make: a stored plan beyond
    // them was not made here.
    static constexpr qsizetype kMaxSegments = 2 * kMaxMinutes + 2 * kMaxCycles;
    static constexpr double kMaxSegmentSeconds = double(kMaxMinutes) * 60;
    // No plan the program runs lasts longer, so no session credits more work than this.
    static constexpr double kMaxPlanSeconds = double(kMaxSegments) * kMaxSegmentSeconds;
    // Every duration a number from zero to the longest segment, and not too many of them:
    // the plan's sums stay finite and its record can be saved.
    static bool isWithinBounds(const QList<Segment> &segments);
};
