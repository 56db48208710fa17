#pragma once

#include "core/instant.h"
#include "core/session_record.h"
#include "core/warning_info.h"

// What the full-screen shields show. Only the payload of the current kind is ever set, so
// plain member-wise equality is equality of kind and payload.
struct OverlayState {
    enum class Kind { none, warning, emergencyExit, lockedBreak, backToWork, finished };

    Kind kind = Kind::none;
    WarningInfo warningInfo; // for `warning`
    Instant waitUntil = 0;   // for `emergencyExit`: the exit may be confirmed from then on
    SessionRecord record;    // for `finished`: the summary of the session just ended

    static OverlayState none() { return {}; }
    static OverlayState warning(const WarningInfo &info)
    {
        OverlayState s;
        s.kind = Kind::warning;
        s.warningInfo = info;
        return s;
    }
    static OverlayState emergencyExit(Instant waitUntil)
    {
        OverlayState s;
        s.kind = Kind::emergencyExit;
        s.waitUntil = waitUntil;
        return s;
    }
    static OverlayState lockedBreak()
    {
        OverlayState s;
        s.kind = Kind::lockedBreak;
        return s;
    }
    static OverlayState backToWork()
    {
        OverlayState s;
        s.kind = Kind::backToWork;
        return s;
    }
    static OverlayState finished(const SessionRecord &record)
    {
        OverlayState s;
        s.kind = Kind::finished;
        s.record = record;
        return s;
    }

    bool isNone() const { return kind == Kind::none; }
    bool operator==(const OverlayState &) const = default;
};
