/*
 * Carries the answer of Schedule::status; the defaults describe a session with no time left that
 * isn't yet marked finished.
 */
#pragma once

#include "core/segment.h"

#include <QtGlobal>

// Where a session stands at one moment.
struct ScheduleStatus {
    qint64 segmentIndex = 0;
    SegmentKind kind = SegmentKind::work;
    double remainingInSegment = 0;
    double remainingTotal = 0;
    bool isFinished = false;

    // A finished status can still carry work as its kind, so the flag has to be tested as well or
    // the lock would outlast the session.
    bool isLocked() const { return !isFinished && segmentKind::isLocked(kind); }
    bool operator==(const ScheduleStatus &) const = default;
};
