/*
 * Creates thoughts, merges phone messages into a list of them and carries them through JSON, as a
 * value tree or as a stream. A merge leaves its input list alone and returns a changed copy, or
 * nothing when the message is refused; the overload with tombstones filters first and then hands
 * over to the plain one. Both readers fill a local thought and assign it last, so a failed read
 * leaves the caller's value untouched.
 */
#include "core/thought.h"

#include "core/json_reader.h"
#include "core/json_support.h"
#include "core/json_writer.h"

#include <QJsonObject>
#include <algorithm>

Thought::Thought(const QString &text, Instant createdAt) : id(QUuid::createUuid()), text(text), createdAt(createdAt) {}

PhoneThought Thought::message(Instant changedAt, bool deleted) const
{
    // Here changedAt is the parameter, which hides the method of that name; the thought's own
    // updatedAt is not consulted.
    return PhoneThought{id.toString(QUuid::WithoutBraces).toLower(), text, createdAt, changedAt, done, deleted};
}

std::optional<QList<Thought>> Thought::merging(const PhoneThought &incoming, const QList<Thought> &list)
{
    const auto id = json::parseUuid(incoming.id);
    if (!id)
        return std::nullopt;
    qsizetype found = -1;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].id == *id) {
            found = i;
            break;
        }
    }
    // Only a strictly later local change refuses the message, so a tie goes to the phone: against
    // a local change at 100, a message from 99 is dropped and one from 100 applies.
    if (found >= 0 && list[found].changedAt() > incoming.updatedAt)
        return std::nullopt;
    if (incoming.deleted) {
        if (found < 0)
            return std::nullopt;
        QList<Thought> result = list;
        result.removeAt(found);
        return result;
    }
    Thought built;
    built.id = *id;
    built.text = incoming.text;
    built.createdAt = incoming.createdAt;
    built.done = incoming.done;
    built.updatedAt = incoming.updatedAt;

    QList<Thought> result = list;
    // A known thought is replaced where it stands; only an addition sorts the list.
    if (found >= 0) {
        result[found] = built;
        return result;
    }
    result.append(built);
    // Newest first. The stable sort places the appended thought after others created at the same
    // instant.
    std::stable_sort(result.begin(), result.end(),
                     [](const Thought &a, const Thought &b) { return a.createdAt > b.createdAt; });
    return result;
}

std::optional<QList<Thought>> Thought::merging(const PhoneThought &incoming, const QList<Thought> &list,
                                               const ThoughtTombstones &tombstones)
{
    if (const auto id = json::parseUuid(incoming.id)) {
        const std::optional<Instant> deleted = tombstones.deletedAt(*id);
        // A version must be strictly newer than the deletion: with a tombstone at 100, 100 is
        // refused and 101 passes. Deletions go through to the plain merge, which judges them
        // against the list, and so does an unreadable id, which it refuses.
        if (deleted && !incoming.deleted && !(incoming.updatedAt > *deleted))
            return std::nullopt;
    }
    return merging(incoming, list);
}

QJsonValue toJson(const Thought &t)
{
    QJsonObject o;
    o.insert(QLatin1String("id"), json::uuidText(t.id));
    o.insert(QLatin1String("text"), t.text);
    o.insert(QLatin1String("createdAt"), t.createdAt);
    o.insert(QLatin1String("done"), t.done);
    if (t.updatedAt)
        o.insert(QLatin1String("updatedAt"), *t.updatedAt);
    return o;
}

bool fromJson(const QJsonValue &value, Thought &out)
{
    if (!value.isObject())
        return false;
    const QJsonObject o = value.toObject();
    Thought t;
    if (!json::readUuid(o, QLatin1String("id"), t.id) || !json::readString(o, QLatin1String("text"), t.text)
        || !json::readDouble(o, QLatin1String("createdAt"), t.createdAt)
        || !json::readBool(o, QLatin1String("done"), t.done)
        || !json::readOptionalDouble(o, QLatin1String("updatedAt"), t.updatedAt))
        return false;
    out = t;
    return true;
}

void writeJson(JsonWriter &w, const Thought &t)
{
    w.beginObject();
    w.key("createdAt");
    w.number(t.createdAt);
    w.key("done");
    w.boolean(t.done);
    w.key("id");
    w.uuid(t.id);
    w.key("text");
    w.string(t.text);
    if (t.updatedAt) {
        w.key("updatedAt");
        w.number(*t.updatedAt);
    }
    w.endObject();
}

bool readJson(JsonReader &reader, Thought &out)
{
    // One bit for each required key, 1 + 2 + 4 + 8 = 15. The optional updatedAt has none, so its
    // absence is no failure. A repeated key sets the same bit again and its last value stands.
    enum Seen : unsigned { id = 1, text = 2, createdAt = 4, done = 8, all = 15 };
    if (!reader.beginObject())
        return false;
    Thought t;
    unsigned seen = 0;
    std::string_view key;
    while (reader.nextKey(key)) {
        bool ok = true;
        if (key == "id") {
            ok = reader.readUuid(t.id);
            seen |= Seen::id;
        } else if (key == "text") {
            ok = reader.readString(t.text);
            seen |= Seen::text;
        } else if (key == "createdAt") {
            ok = reader.readDouble(t.createdAt);
            seen |= Seen::createdAt;
        } else if (key == "done") {
            ok = reader.readBool(t.done);
            seen |= Seen::done;
        } else if (key == "updatedAt") {
            double at = 0;
            // Null counts as absent. The comma expression clears a value left by an earlier
            // duplicate key and yields true, so ok reflects only the read.
            if (reader.peek() == JsonReader::Kind::null)
                ok = reader.readNull() && (t.updatedAt.reset(), true);
            else if ((ok = reader.readDouble(at)))
                t.updatedAt = at;
        } else {
            // Unknown keys are stepped over, so a thought with extra members still loads.
            ok = reader.skipValue();
        }
        if (!ok)
            return reader.fail();
    }
    if (!reader.ok() || seen != Seen::all)
        return reader.fail();
    out = std::move(t);
    return true;
}
