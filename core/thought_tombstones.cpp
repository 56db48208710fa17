/*
 * Keeps the deletion times of thoughts in one list sorted from oldest to newest, with at most one
 * entry per id added through note. That order lets note find the insertion place by binary search
 * and trim from the front, and fromJson restores it after reading.
 */
#include "core/thought_tombstones.h"

#include "core/json_support.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

bool ThoughtTombstones::note(const QUuid &id, Instant deletedAt, Instant now)
{
    const auto known = std::find_if(entries_.begin(), entries_.end(), [&](const Entry &e) { return e.id == id; });
    if (known != entries_.end()) {
        // The same deletion arriving again, or an older one, changes nothing and skips the
        // trimming too.
        if (known->deletedAt >= deletedAt)
            return false;
        // The old entry must go before the search below, since a later time belongs further back
        // in the list.
        entries_.erase(known);
    }
    const auto at = std::upper_bound(entries_.begin(), entries_.end(), deletedAt,
                                     [](Instant t, const Entry &e) { return t < e.deletedAt; });
    entries_.insert(at, Entry{id, deletedAt});
    entries_.removeIf([&](const Entry &e) { return now - e.deletedAt > maxAgeSeconds; });
    if (entries_.size() > maxCount)
        entries_.remove(0, entries_.size() - maxCount);
    return true;
}

std::optional<Instant> ThoughtTombstones::deletedAt(const QUuid &id) const
{
    for (const Entry &e : entries_)
        if (e.id == id)
            return e.deletedAt;
    return std::nullopt;
}

QJsonValue toJson(const ThoughtTombstones &tombstones)
{
    QJsonArray a;
    for (const ThoughtTombstones::Entry &e : tombstones.entries())
        a.append(QJsonObject{{QLatin1String("id"), json::uuidText(e.id)}, {QLatin1String("deletedAt"), e.deletedAt}});
    return a;
}

bool fromJson(const QJsonValue &value, ThoughtTombstones &out)
{
    if (!value.isArray())
        return false;
    ThoughtTombstones result;
    for (const QJsonValue &item : value.toArray()) {
        const QJsonObject o = item.toObject();
        ThoughtTombstones::Entry e;
        // One bad entry fails the whole read, and out keeps its former value. An item that is no
        // object becomes an empty one and fails here as well.
        if (!json::readUuid(o, QLatin1String("id"), e.id)
            || !json::readDouble(o, QLatin1String("deletedAt"), e.deletedAt))
            return false;
        result.entries_.append(e);
    }
    std::stable_sort(result.entries_.begin(), result.entries_.end(),
                     [](const auto &a, const auto &b) { return a.deletedAt < b.deletedAt; });
    out = std::move(result);
    return true;
}
