#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

// A point in time: seconds since 2001-01-01 00:00:00 UTC, fractions kept.
// Data files store it as a plain JSON number.
using Instant = double;

namespace instant {

// Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC.
inline constexpr double kReferenceOffset = 978307200.0;

QDateTime toDateTime(Instant t);
Instant fromDateTime(const QDateTime &dt);
Instant fromUnixSeconds(double unixSeconds);
double toUnixSeconds(Instant t);

// "2025-03-01T09:15:02Z": UTC, whole seconds (truncated), zone letter Z.
QString iso8601(Instant t);
// "20250301T091502Z": the same moment for use inside file names.
QString compactStamp(Instant t);

} // namespace instant
