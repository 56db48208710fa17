#pragma once

#include "core/instant.h"

#include <QString>
#include <optional>
#include <utility>

// Something about the data files that the user must hear of.
struct DataNotice {
    enum class Kind {
        notSaved,                   // `file` could not be saved; it is kept in memory and saved again
        recordsSkipped,             // some records of `file` could not be read; the whole file is `keptAs`
        thoughtStaysHere,           // a thought is too long for the paired phone and is not sent to it
        sessionUnreadable,          // the running session's `file` could not be read; it is kept as `keptAs`
        fileUnreadable,             // `file` could not be read at all and nothing of it is shown; it is `keptAs`
        sessionNotRecorded,         // a session ended and nothing of its end could be kept; what was left is `keptAs`
        reasonNotKept,              // a session's record reached the history without the reason for its early end
        reasonPartlyKept,           // ...with only the start of that reason
        sessionEndKeptOutside,      // a session's end was noted outside the data folder, in `keptAs`
        sessionEndKeptUntilRestart, // ...in `keptAs`, which a restart of the computer empties
        sessionEndNotKept,          // a session's end could be kept nowhere; it runs again if the program ends first
    };
    // Every field but the kind may be left out.
    DataNotice(Kind kind = Kind::notSaved, QString file = {}, QString keptAs = {},
               std::optional<Instant> sessionDate = std::nullopt, QString sessionGoal = {})
        : kind(kind), file(std::move(file)), keptAs(std::move(keptAs)), sessionDate(sessionDate),
          sessionGoal(std::move(sessionGoal))
    {}
    Kind kind;
    QString file;
    QString keptAs;
    // The session a notice about a lost or set-aside one is about, as far as it is known: a
    // moment of its day, and its goal (its profile's name where no goal was typed).
    std::optional<Instant> sessionDate;
    QString sessionGoal;
    bool operator==(const DataNotice &) const = default;
};
