#pragma once

#include "core/active_session.h"
#include "core/json_reader.h"
#include "core/json_stream.h"
#include "core/json_writer.h"

#include <QJsonValue>
#include <QUuid>
#include <optional>

enum class SessionOutcome { completed, aborted };

namespace sessionOutcome {
QString rawValue(SessionOutcome outcome);
std::optional<SessionOutcome> fromRawValue(const QString &raw);
} // namespace sessionOutcome

// One finished session in the history.
struct SessionRecord {
    QUuid id;
    QString profileName;
    SessionMode mode = SessionMode::pomodoro;
    // Next to the mode, so the two small fields share one word.
    SessionOutcome outcome = SessionOutcome::completed;
    QString intent;
    Instant startedAt = 0;
    Instant endedAt = 0;
    double focusedSeconds = 0;
    std::optional<qint64> completedRounds;
    qint64 attempts = 0;
    qint64 returns = 0;
    std::optional<QString> exitReason;

    SessionRecord() = default;
    // Credits the work of a finished session: a completed Pomodoro session all its
    // work blocks, an aborted one only the blocks that had ended, a deep session the
    // work time that elapsed.
    SessionRecord(const ActiveSession &session, Instant endedAt, SessionOutcome outcome,
                  std::optional<QString> exitReason);

    // Whether a session could have these durations: its focused time neither negative nor
    // longer than the session lasted or than any plan runs. A record that fails was not
    // made here and is read as a damaged one.
    bool hasPossibleDurations() const;

    bool operator==(const SessionRecord &) const = default;

private:
    void keepExpressible();
};

// The history grows to tens of thousands of records, so records are read and written
// through the streaming form.
bool readJson(JsonReader &reader, SessionRecord &out);
void writeJson(JsonWriter &writer, const SessionRecord &record);

// Every member moves by plain memory copy, so long histories grow without per-record moves.
Q_DECLARE_TYPEINFO(SessionRecord, Q_RELOCATABLE_TYPE);
