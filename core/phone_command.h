#pragma once

#include "core/instant.h"
#include "core/segment.h"

#include <QByteArray>
#include <QList>
#include <QUuid>
#include <optional>

// What the desktop tells the phone: a session began (with its plan) or ended.
struct PhoneCommand {
    enum class Kind { start, end };

    Kind kind = Kind::end;
    QUuid id;
    Instant startedAt = 0;   // start only
    QList<Segment> segments; // start only
    qint64 sequence = 0;     // milliseconds since 1970 when the command was built

    static PhoneCommand start(const QUuid &id, Instant startedAt, const QList<Segment> &segments, qint64 sequence);
    static PhoneCommand end(const QUuid &id, qint64 sequence);

    // Compact JSON with sorted keys; nothing when a number cannot be written.
    std::optional<QByteArray> encoded() const;

    bool operator==(const PhoneCommand &) const = default;
};
