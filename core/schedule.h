#pragma once

#include "core/deep_config.h"
#include "core/instant.h"
#include "core/pomodoro_config.h"
#include "core/schedule_status.h"
#include "core/segment.h"

#include <QList>

struct PomodoroConfig;
struct DeepConfig;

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
