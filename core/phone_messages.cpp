// The wire forms of the messages between desktop and phone, in one file: they share the
// compact writer.

#include "core/json_support.h"
#include "core/phone_command.h"
#include "core/phone_status.h"
#include "core/phone_thought.h"
#include "core/segment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace {

// QJsonObject keeps its keys sorted and the compact form adds no whitespace.
std::optional<QByteArray> writeCompact(const QJsonObject &o)
{
    // Qt writes a number that is not finite as null, so the object is checked before it becomes
    // text; callers hand the empty result on as their own.
    if (!json::isExpressible(o))
        return std::nullopt;
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

bool flag(const QJsonObject &o, QLatin1StringView key)
{
    // A missing key gives an undefined value, which is no bool, so an absent or wrongly typed flag
    // reads as false and does not fail the message.
    const QJsonValue v = o.value(key);
    return v.isBool() && v.toBool();
}

} // namespace

std::optional<PhoneThought> PhoneThought::fromObject(const QJsonObject &o)
{
    const QJsonValue type = o.value(QLatin1String("type"));
    const QJsonValue id = o.value(QLatin1String("id"));
    const QJsonValue text = o.value(QLatin1String("text"));
    const QJsonValue created = o.value(QLatin1String("createdAt"));
    const QJsonValue updated = o.value(QLatin1String("updatedAt"));
    // Type, id, text and both times must be present with the right JSON type, while the two flags
    // may be missing. isDouble also holds for whole numbers, so a time without a fraction passes.
    if (!type.isString() || type.toString() != QLatin1String("thought") || !id.isString() || !text.isString()
        || !created.isDouble() || !updated.isDouble())
        return std::nullopt;
    return PhoneThought(id.toString(), text.toString(), instant::fromUnixSeconds(created.toDouble()),
                        instant::fromUnixSeconds(updated.toDouble()), flag(o, QLatin1String("done")),
                        flag(o, QLatin1String("deleted")));
}

std::optional<QByteArray> PhoneThought::encoded() const
{
    QJsonObject o;
    o.insert(QLatin1String("v"), 1);
    o.insert(QLatin1String("type"), QStringLiteral("thought"));
    o.insert(QLatin1String("id"), id);
    o.insert(QLatin1String("text"), text);
    // Instants are converted on the way out and back again in fromObject; a time that cannot be
    // written makes writeCompact return nothing.
    o.insert(QLatin1String("createdAt"), instant::toUnixSeconds(createdAt));
    o.insert(QLatin1String("updatedAt"), instant::toUnixSeconds(updatedAt));
    o.insert(QLatin1String("done"), done);
    o.insert(QLatin1String("deleted"), deleted);
    return writeCompact(o);
}

PhoneCommand PhoneCommand::start(const QUuid &id, Instant startedAt, const QList<Segment> &segments, qint64 sequence)
{
    PhoneCommand c;
    c.kind = Kind::start;
    c.id = id;
    c.startedAt = startedAt;
    c.segments = segments;
    c.sequence = sequence;
    return c;
}

PhoneCommand PhoneCommand::end(const QUuid &id, qint64 sequence)
{
    // startedAt and segments keep their defaults, so two end commands with the same id and
    // sequence compare equal.
    PhoneCommand c;
    c.kind = Kind::end;
    c.id = id;
    c.sequence = sequence;
    return c;
}

std::optional<QByteArray> PhoneCommand::encoded() const
{
    QJsonObject o;
    o.insert(QLatin1String("v"), 1);
    o.insert(QLatin1String("id"), json::uuidText(id));
    o.insert(QLatin1String("seq"), sequence);
    // An end command leaves here without a start time or plan. The order of the inserts does not
    // show in the bytes, as the keys are sorted: an end reads id, seq, type, v.
    if (kind == Kind::end) {
        o.insert(QLatin1String("type"), QStringLiteral("end"));
        return writeCompact(o);
    }
    o.insert(QLatin1String("type"), QStringLiteral("start"));
    o.insert(QLatin1String("startedAt"), instant::toUnixSeconds(startedAt));
    // Unlike the keys of an object, array items keep their order, so the steps are written in the
    // order of the plan.
    QJsonArray plan;
    for (const Segment &s : segments) {
        QJsonObject step;
        step.insert(QLatin1String("kind"), segmentKind::rawValue(s.kind));
        step.insert(QLatin1String("seconds"), s.duration);
        plan.append(step);
    }
    o.insert(QLatin1String("segments"), plan);
    return writeCompact(o);
}

std::optional<PhoneStatus> PhoneStatus::decoding(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue type = o.value(QLatin1String("type"));
    if (!type.isString())
        return std::nullopt;
    const QString t = type.toString();
    PhoneStatus status;
    // The parsed object is passed on whole, and a thought that fromObject refuses fails the status
    // too. The session stays a null id, as a thought belongs to none.
    if (t == QLatin1String("thought")) {
        const std::optional<PhoneThought> thought = PhoneThought::fromObject(o);
        if (!thought)
            return std::nullopt;
        status.kind = Kind::thought;
        status.thought = *thought;
        return status;
    }
    // A hello carries nothing but its type, so no other field is looked at.
    if (t == QLatin1String("hello")) {
        status.kind = Kind::hello;
        return status;
    }
    // The three lock answers share the session check below; an unknown type gives nothing, so it
    // cannot pass for the default kind, hello.
    if (t == QLatin1String("locked"))
        status.kind = Kind::locked;
    else if (t == QLatin1String("released"))
        status.kind = Kind::released;
    else if (t == QLatin1String("notReady"))
        status.kind = Kind::notReady;
    else
        return std::nullopt;
    // A lock answer must name its session, because PhoneAnswerOrder ranks answers per session;
    // without a readable id the whole status is refused.
    const QJsonValue id = o.value(QLatin1String("id"));
    const std::optional<QUuid> session = id.isString() ? json::parseUuid(id.toString()) : std::nullopt;
    if (!session)
        return std::nullopt;
    status.session = *session;
    return status;
}
