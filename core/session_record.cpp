#include "core/session_record.h"

#include "core/json_support.h"

#include <QJsonObject>

namespace sessionOutcome {

QString rawValue(SessionOutcome outcome)
{
    return outcome == SessionOutcome::aborted ? QStringLiteral("aborted") : QStringLiteral("completed");
}

std::optional<SessionOutcome> fromRawValue(const QString &raw)
{
    if (raw == QLatin1String("completed"))
        return SessionOutcome::completed;
    if (raw == QLatin1String("aborted"))
        return SessionOutcome::aborted;
    return std::nullopt;
}

} // namespace sessionOutcome

SessionRecord::SessionRecord(const ActiveSession &session, Instant endedAt, SessionOutcome outcome,
                             std::optional<QString> exitReason)
    : id(session.id), profileName(session.profileName), mode(session.mode), intent(session.intent),
      startedAt(session.startedAt), endedAt(endedAt), attempts(session.attempts), returns(session.returns),
      outcome(outcome), exitReason(std::move(exitReason))
{
    if (mode == SessionMode::deep) {
        focusedSeconds = Schedule::focusedSeconds(session.segments, session.startedAt, endedAt);
        return;
    }
    QList<Segment> credited;
    if (outcome == SessionOutcome::completed) {
        for (const Segment &s : session.segments)
            if (s.kind == SegmentKind::work)
                credited.append(s);
    } else {
        credited = Schedule::finishedWork(session.segments, session.startedAt, endedAt);
    }
    completedRounds = credited.size();
    focusedSeconds = Schedule::totalDuration(credited);
}

QJsonValue toJson(const SessionRecord &r)
{
    QJsonObject o;
    o.insert(QLatin1String("id"), json::uuidText(r.id));
    o.insert(QLatin1String("profileName"), r.profileName);
    o.insert(QLatin1String("mode"), sessionMode::rawValue(r.mode));
    o.insert(QLatin1String("intent"), r.intent);
    o.insert(QLatin1String("startedAt"), r.startedAt);
    o.insert(QLatin1String("endedAt"), r.endedAt);
    o.insert(QLatin1String("focusedSeconds"), r.focusedSeconds);
    if (r.completedRounds)
        o.insert(QLatin1String("completedRounds"), *r.completedRounds);
    o.insert(QLatin1String("attempts"), r.attempts);
    o.insert(QLatin1String("returns"), r.returns);
    o.insert(QLatin1String("outcome"), sessionOutcome::rawValue(r.outcome));
    if (r.exitReason)
        o.insert(QLatin1String("exitReason"), *r.exitReason);
    return o;
}

bool fromJson(const QJsonValue &value, SessionRecord &out)
{
    if (!value.isObject())
        return false;
    const QJsonObject o = value.toObject();
    SessionRecord r;
    QString mode, outcome;
    if (!json::readUuid(o, QLatin1String("id"), r.id)
        || !json::readString(o, QLatin1String("profileName"), r.profileName)
        || !json::readString(o, QLatin1String("mode"), mode)
        || !json::readString(o, QLatin1String("intent"), r.intent)
        || !json::readDouble(o, QLatin1String("startedAt"), r.startedAt)
        || !json::readDouble(o, QLatin1String("endedAt"), r.endedAt)
        || !json::readDouble(o, QLatin1String("focusedSeconds"), r.focusedSeconds)
        || !json::readOptionalInt64(o, QLatin1String("completedRounds"), r.completedRounds)
        || !json::readInt64(o, QLatin1String("attempts"), r.attempts)
        || !json::readInt64(o, QLatin1String("returns"), r.returns)
        || !json::readString(o, QLatin1String("outcome"), outcome)
        || !json::readOptionalString(o, QLatin1String("exitReason"), r.exitReason))
        return false;
    const auto m = sessionMode::fromRawValue(mode);
    const auto oc = sessionOutcome::fromRawValue(outcome);
    if (!m || !oc)
        return false;
    r.mode = *m;
    r.outcome = *oc;
    out = r;
    return true;
}
