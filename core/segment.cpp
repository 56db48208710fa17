/*
 * Converts segments to and from JSON, with the kind as a text name and the duration as a number of
 * seconds. Reading goes back through the same names that writing uses, so the two can't drift
 * apart.
 */
#include "core/segment.h"

#include <QJsonObject>

namespace segmentKind {

// These names end up in stored JSON; renaming one makes segments written earlier unreadable.
QString rawValue(SegmentKind kind)
{
    switch (kind) {
    case SegmentKind::work: return QStringLiteral("work");
    case SegmentKind::shortBreak: return QStringLiteral("shortBreak");
    case SegmentKind::longBreak: return QStringLiteral("longBreak");
    case SegmentKind::lockedBreak: return QStringLiteral("lockedBreak");
    }
    return QStringLiteral("work");
}

// Searches by calling rawValue for each listed kind, so a new kind must be added to this list too.
// Case matters, and an unknown name gives nullopt.
std::optional<SegmentKind> fromRawValue(const QString &raw)
{
    for (SegmentKind k : {SegmentKind::work, SegmentKind::shortBreak, SegmentKind::longBreak, SegmentKind::lockedBreak})
        if (rawValue(k) == raw)
            return k;
    return std::nullopt;
}

bool isLocked(SegmentKind kind)
{
    return kind == SegmentKind::work || kind == SegmentKind::lockedBreak;
}

} // namespace segmentKind

QJsonValue toJson(const Segment &s)
{
    QJsonObject o;
    o.insert(QLatin1String("kind"), segmentKind::rawValue(s.kind));
    o.insert(QLatin1String("duration"), s.duration);
    return o;
}

// On failure `out` is left untouched. A negative or overlong duration is accepted here;
// Schedule::isWithinBounds is the check for that.
bool fromJson(const QJsonValue &value, Segment &out)
{
    if (!value.isObject())
        return false;
    const QJsonObject o = value.toObject();
    const QJsonValue kind = o.value(QLatin1String("kind"));
    const QJsonValue duration = o.value(QLatin1String("duration"));
    if (!kind.isString() || !duration.isDouble())
        return false;
    const auto k = segmentKind::fromRawValue(kind.toString());
    if (!k)
        return false;
    out = Segment{*k, duration.toDouble()};
    return true;
}
