#include "core/instant.h"

#include <QTimeZone>
#include <cmath>

namespace instant {

QDateTime toDateTime(Instant t)
{
    const double ms = std::floor((t + kReferenceOffset) * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), QTimeZone::utc());
}

Instant fromDateTime(const QDateTime &dt)
{
    return static_cast<double>(dt.toMSecsSinceEpoch()) / 1000.0 - kReferenceOffset;
}

Instant fromUnixSeconds(double unixSeconds) { return unixSeconds - kReferenceOffset; }

double toUnixSeconds(Instant t) { return t + kReferenceOffset; }

static QDateTime wholeSecond(Instant t)
{
    const double s = std::floor(t + kReferenceOffset);
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(s), QTimeZone::utc());
}

QString iso8601(Instant t)
{
    return wholeSecond(t).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QString compactStamp(Instant t)
{
    return wholeSecond(t).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

} // namespace instant
