#pragma once

#include "core/instant.h"
#include "core/json_reader.h"
#include "core/json_stream.h"
#include "core/json_writer.h"
#include "core/phone_thought.h"
#include "core/thought_tombstones.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// A parked thought.
struct Thought {
    QUuid id;
    QString text;
    Instant createdAt = 0;
    bool done = false;
    std::optional<Instant> updatedAt;

    Thought() = default;
    Thought(const QString &text, Instant createdAt);

    // The time of the last change: `updatedAt` when present, else `createdAt`.
    Instant changedAt() const { return updatedAt.value_or(createdAt); }
    PhoneThought message(Instant changedAt, bool deleted) const;

    // The list after an incoming message from the phone, the later change winning;
    // nothing when the list is to stay as it is.
    static std::optional<QList<Thought>> merging(const PhoneThought &incoming, const QList<Thought> &list);
    // The same, refusing every version of a deleted thought that is not newer than its
    // deletion.
    static std::optional<QList<Thought>> merging(const PhoneThought &incoming, const QList<Thought> &list,
                                                 const ThoughtTombstones &tombstones);

    bool operator==(const Thought &) const = default;
};

QJsonValue toJson(const Thought &thought);
bool fromJson(const QJsonValue &value, Thought &out);
// The streamed forms, which the thoughts file is read and written with: tens of thousands of
// thoughts are saved at every park.
bool readJson(JsonReader &reader, Thought &out);
void writeJson(JsonWriter &writer, const Thought &thought);
