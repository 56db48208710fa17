#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

enum class SegmentKind { work, shortBreak, longBreak, lockedBreak };

namespace segmentKind {
QString rawValue(SegmentKind kind);
std::optional<SegmentKind> fromRawValue(const QString &raw);
// Work and locked breaks are enforced; short and long breaks are free time.
bool isLocked(SegmentKind kind);
} // namespace segmentKind

// One block of a session plan; duration in seconds.
struct Segment {
    SegmentKind kind = SegmentKind::work;
    double duration = 0;

    bool operator==(const Segment &) const = default;
};

QJsonValue toJson(const Segment &segment);
bool fromJson(const QJsonValue &value, Segment &out);
