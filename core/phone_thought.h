#pragma once

#include "core/instant.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// A thought as exchanged with the phone. `id` is a UUID text, stored in lower case by
// both constructors. On the wire the times are seconds since 1970.
struct PhoneThought {
    QString id;
    QString text;
    Instant createdAt = 0;
    Instant updatedAt = 0;
    bool done = false;
    bool deleted = false;

    PhoneThought() = default;
    PhoneThought(const QString &id, const QString &text, Instant createdAt, Instant updatedAt, bool done, bool deleted)
        : id(id.toLower()), text(text), createdAt(createdAt), updatedAt(updatedAt), done(done), deleted(deleted)
    {}

    // A thought message read from an object of the wire; nothing when it is not one.
    static std::optional<PhoneThought> fromObject(const QJsonObject &object);
    // Compact JSON with sorted keys; nothing when a time cannot be written.
    std::optional<QByteArray> encoded() const;

    bool operator==(const PhoneThought &) const = default;
};
