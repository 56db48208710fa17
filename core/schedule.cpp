/*
 * Turns a configuration into a list of timed segments and answers questions about such a list at a
 * given moment. Nothing is stored between calls: position, finished work and focused time are each
 * worked out again by walking the segments from the start and comparing their running sum with the
 * elapsed time. Configurations are given in minutes, segments in seconds. The queries don't check
 * the bounds of a plan themselves, so a list from elsewhere should pass isWithinBounds first.
 */
#include "core/schedule.h"

#include "core/deep_config.h"
#include "core/pomodoro_config.h"
#include "core/schedule_status.h"
#include "core/segment.h"

#include <algorithm>

namespace {

// Clamping comes before the conversion to seconds, so even a huge value gives at most 10080
// minutes, or 604800 seconds.
qint64 clampMinutes(qint64 v, qint64 low)
{
    return std::clamp<qint64>(v, low, Schedule::kMaxMinutes);
}

// A clock set back before the start counts as no time passed. NaN also ends up as 0, because the
// comparison is false for it.
double elapsedSince(Instant startedAt, Instant now)
{
    const double e = now - startedAt;
    return e > 0 ? e : 0;
}

} // namespace

// Each cycle is work followed by a break, except that the last one gets a break only if a long one
// is due. With 4 cycles and a long break every 4, the plan has 8 segments and ends with the long
// break; with 3 cycles it has 5 and ends with work.
QList<Segment> Schedule::pomodoro(const PomodoroConfig &c)
{
    const double work = double(clampMinutes(c.workMinutes, 1)) * 60;
    const double shortBreak = double(clampMinutes(c.shortBreakMinutes, 1)) * 60;
    const double longBreak = double(clampMinutes(c.longBreakMinutes, 1)) * 60;
    const qint64 longEvery = std::clamp<qint64>(c.cyclesBeforeLongBreak, 1, kMaxCycles);
    const qint64 cycles = std::clamp<qint64>(c.totalCycles, 1, kMaxCycles);

    QList<Segment> plan;
    plan.reserve(cycles * 2);
    for (qint64 cycle = 1; cycle <= cycles; ++cycle) {
        plan.append({SegmentKind::work, work});
        if (cycle % longEvery == 0)
            plan.append({SegmentKind::longBreak, longBreak});
        else if (cycle < cycles)
            plan.append({SegmentKind::shortBreak, shortBreak});
    }
    return plan;
}

// Breaks are taken out of the total, not added to it. For 120 minutes with a 10-minute break every
// 50, the first round leaves 60; the next block takes 50, and the last 10 are too short for a
// break plus work, so they join that block: 50, 10, 60.
QList<Segment> Schedule::deep(const DeepConfig &c)
{
    // The total is capped at a week; block and pause keep their sign so that zero and
    // negative values still mean "no breaks", and are capped above like the total.
    double remaining = double(clampMinutes(c.totalMinutes, 1)) * 60;
    const double block = double(std::min<qint64>(c.breakEveryMinutes, kMaxMinutes)) * 60;
    const double pause = double(std::min<qint64>(c.breakMinutes, kMaxMinutes)) * 60;
    if (block <= 0 || pause <= 0)
        return {{SegmentKind::work, remaining}};

    QList<Segment> plan;
    // Block and pause are at least a minute each here, so every round that continues shortens the
    // remainder and the loop ends.
    while (true) {
        const double w = std::min(remaining, block);
        plan.append({SegmentKind::work, w});
        remaining -= w;
        // Strictly less: a pause that used up the whole remainder would leave a locked break at
        // the end with no work after it.
        if (pause < remaining) {
            plan.append({SegmentKind::lockedBreak, pause});
            remaining -= pause;
            continue;
        }
        if (remaining > 0)
            plan.last().duration += remaining;
        break;
    }
    return plan;
}

bool Schedule::isWithinBounds(const QList<Segment> &segments)
{
    if (segments.size() > kMaxSegments)
        return false;
    // The negated form also rejects NaN, which fails both comparisons; testing for below zero or
    // above the limit would let it through.
    for (const Segment &s : segments)
        if (!(s.duration >= 0 && s.duration <= kMaxSegmentSeconds))
            return false;
    return true;
}

double Schedule::totalDuration(const QList<Segment> &segments)
{
    double total = 0;
    for (const Segment &s : segments)
        total += s.duration;
    return total;
}

// A segment covers its start but not its end. With 1500 seconds of work and a 300-second break,
// second 1500 is already index 1 with 300 left. Zero-length segments are passed over.
ScheduleStatus Schedule::status(const QList<Segment> &segments, Instant startedAt, Instant now)
{
    const double elapsed = elapsedSince(startedAt, now);
    const double total = totalDuration(segments);
    double end = 0;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        end += segments[i].duration;
        if (elapsed < end)
            return {i, segments[i].kind, end - elapsed, total - elapsed, false};
    }
    // The remaining times keep their default of 0, and the index stays on the last segment so that
    // it is still valid for a plan that isn't empty.
    ScheduleStatus finished;
    finished.segmentIndex = segments.isEmpty() ? 0 : segments.size() - 1;
    finished.kind = segments.isEmpty() ? SegmentKind::work : segments.last().kind;
    finished.isFinished = true;
    return finished;
}

// Counts whole work segments only; one that was cut short earns nothing, unlike in focusedSeconds.
QList<Segment> Schedule::finishedWork(const QList<Segment> &segments, Instant startedAt, Instant now)
{
    const double elapsed = elapsedSince(startedAt, now);
    QList<Segment> done;
    double end = 0;
    for (const Segment &s : segments) {
        end += s.duration;
        // A segment ending at most a hundredth of a second from now counts as over.
        if (end - 0.01 > elapsed)
            break;
        if (s.kind == SegmentKind::work)
            done.append(s);
    }
    return done;
}

// Credits work up to the very second. For a plan of 50, 10 and 60 minutes stopped after 70, that
// is 50 plus 0 plus 10, so 60 minutes.
double Schedule::focusedSeconds(const QList<Segment> &segments, Instant startedAt, Instant now)
{
    const double elapsed = elapsedSince(startedAt, now);
    double cursor = 0;
    double result = 0;
    for (const Segment &s : segments) {
        if (!(cursor < elapsed))
            break;
        const double part = std::min(elapsed - cursor, s.duration);
        if (s.kind == SegmentKind::work)
            result += part;
        cursor += s.duration;
    }
    return result;
}
