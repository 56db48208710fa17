/*
 * Works out where a session stands at a given moment and converts sessions to and from JSON. The
 * time questions go to Schedule with the stored segments and start, and the answers about work
 * left and share left build on status(). Nothing is cached, so a changed start or plan shows at
 * the next call. Reading is all or nothing: fields are gathered in a local session and handed over
 * only after the last check.
 */
#include "core/active_session.h"

#include "core/analog_clock_math.h"
#include "core/json_support.h"
#include "core/schedule.h"
#include "core/schedule_status.h"
#include "core/segment.h"

#include <QJsonObject>

// Makes a session with a fresh random ID; both counters and the hidden list keep their defaults. A
// session read from JSON takes its ID from the file instead.
ActiveSession::ActiveSession(const QString &profileName, SessionMode mode, const QString &intent, Instant startedAt,
                             const QList<Segment> &segments, const QStringList &allowedBundleIDs,
                             const QStringList &allowedDomains)
    : id(QUuid::createUuid()), profileName(profileName), mode(mode), intent(intent), startedAt(startedAt),
      segments(segments), allowedBundleIDs(allowedBundleIDs), allowedDomains(allowedDomains)
{}

Instant ActiveSession::plannedEnd() const
{
    return startedAt + Schedule::totalDuration(segments);
}

ScheduleStatus ActiveSession::status(Instant at) const
{
    return Schedule::status(segments, startedAt, at);
}

// Breaks still ahead do not count. With work, break, work, break the answer is false up to the end
// of the second work block and true in the last break, although the plan is not finished yet.
bool ActiveSession::isAllWorkDone(Instant at) const
{
    const ScheduleStatus s = status(at);
    if (s.isFinished)
        return true;
    // The search starts at the current segment, so a work block still under way counts as not
    // done.
    for (qsizetype i = s.segmentIndex; i < segments.size(); ++i)
        if (segments[i].kind == SegmentKind::work)
            return false;
    return true;
}

// An empty plan has no total to divide by; the helper then returns 0.
double ActiveSession::remainingFraction(Instant at) const
{
    return analogClock::remainingFraction(status(at).remainingTotal, Schedule::totalDuration(segments));
}

QJsonValue toJson(const ActiveSession &s)
{
    QJsonObject o;
    o.insert(QLatin1String("id"), json::uuidText(s.id));
    o.insert(QLatin1String("profileName"), s.profileName);
    o.insert(QLatin1String("mode"), sessionMode::rawValue(s.mode));
    o.insert(QLatin1String("intent"), s.intent);
    o.insert(QLatin1String("startedAt"), s.startedAt);
    QJsonArray segments;
    for (const Segment &seg : s.segments)
        segments.append(toJson(seg));
    o.insert(QLatin1String("segments"), segments);
    o.insert(QLatin1String("allowedBundleIDs"), json::stringArray(s.allowedBundleIDs));
    o.insert(QLatin1String("allowedDomains"), json::stringArray(s.allowedDomains));
    o.insert(QLatin1String("attempts"), s.attempts);
    o.insert(QLatin1String("returns"), s.returns);
    o.insert(QLatin1String("hiddenBundleIDs"), json::stringArray(s.hiddenBundleIDs));
    return o;
}

bool fromJson(const QJsonValue &value, ActiveSession &out)
{
    if (!value.isObject())
        return false;
    const QJsonObject o = value.toObject();
    ActiveSession s;
    QString mode;
    // The first field that fails to read rejects the whole session. These are the same eleven keys
    // toJson writes, so a new field has to be added in both places.
    if (!json::readUuid(o, QLatin1String("id"), s.id)
        || !json::readString(o, QLatin1String("profileName"), s.profileName)
        || !json::readString(o, QLatin1String("mode"), mode) || !json::readString(o, QLatin1String("intent"), s.intent)
        || !json::readDouble(o, QLatin1String("startedAt"), s.startedAt)
        || !json::readArray<Segment>(o, QLatin1String("segments"), s.segments,
                                     [](const QJsonValue &v, Segment &seg) { return fromJson(v, seg); })
        || !json::readStringList(o, QLatin1String("allowedBundleIDs"), s.allowedBundleIDs)
        || !json::readStringList(o, QLatin1String("allowedDomains"), s.allowedDomains)
        || !json::readInt64(o, QLatin1String("attempts"), s.attempts)
        || !json::readInt64(o, QLatin1String("returns"), s.returns)
        || !json::readStringList(o, QLatin1String("hiddenBundleIDs"), s.hiddenBundleIDs))
        return false;
    // An unknown mode is refused; otherwise the struct's default, pomodoro, would silently take
    // its place.
    const auto m = sessionMode::fromRawValue(mode);
    if (!m)
        return false;
    // A plan no profile could have made (negative blocks, sums that overflow) could never
    // be recorded: the file counts as unreadable.
    if (!Schedule::isWithinBounds(s.segments))
        return false;
    s.mode = *m;
    out = s;
    return true;
}
