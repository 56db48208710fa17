#pragma once

// Finished sessions for the tests of the history and of the statistics drawn from it.

#include "core/session_record.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace testRecords {

// A finished session with `focused` seconds of work and five minutes of breaks after it:
// Pomodoro when it counted rounds, deep otherwise; aborted when it gives a reason.
inline SessionRecord record(const QString &name, Instant startedAt, double focused = 1500,
                            std::optional<qint64> rounds = std::nullopt, qint64 returns = 0, const QString &intent = {},
                            std::optional<QString> exitReason = std::nullopt)
{
    SessionRecord r;
    r.id = QUuid::createUuid();
    r.profileName = name;
    r.mode = rounds ? SessionMode::pomodoro : SessionMode::deep;
    r.intent = intent;
    r.startedAt = startedAt;
    r.endedAt = startedAt + focused + 300;
    r.focusedSeconds = focused;
    r.completedRounds = rounds;
    r.returns = returns;
    r.outcome = exitReason ? SessionOutcome::aborted : SessionOutcome::completed;
    r.exitReason = exitReason;
    return r;
}

} // namespace testRecords
