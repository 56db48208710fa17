#pragma once

#include "core/instant.h"

#include <QJsonValue>
#include <QList>
#include <QUuid>
#include <optional>

// Thoughts deleted here or by the phone, with the time of the deletion. A relay that
// delivers an older message late, or again, would otherwise bring a deleted thought back;
// merging refuses any version that is not newer than its tombstone. Kept for about a
// month and to a bounded count, beside the thought list in a file of their own, so the
// thought list keeps the form every reader knows.
class ThoughtTombstones {
public:
    static constexpr qsizetype maxCount = 2000;
    static constexpr double maxAgeSeconds = 30 * 86400.0;

    struct Entry {
        QUuid id;
        Instant deletedAt = 0;
        bool operator==(const Entry &) const = default;
    };

    // Records a deletion (the later time wins for an id already known) and drops what is
    // past the age or count bound; true when the deletion was recorded.
    bool note(const QUuid &id, Instant deletedAt, Instant now);
    std::optional<Instant> deletedAt(const QUuid &id) const;

    const QList<Entry> &entries() const { return entries_; }
    bool operator==(const ThoughtTombstones &) const = default;

private:
    friend bool fromJson(const QJsonValue &value, ThoughtTombstones &out);
    QList<Entry> entries_; // oldest deletion first
};

// An array of {"id": UUID text, "deletedAt": seconds since 2001}.
QJsonValue toJson(const ThoughtTombstones &tombstones);
bool fromJson(const QJsonValue &value, ThoughtTombstones &out);
