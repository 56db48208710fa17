#include "core/instant.h"

#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace instant {

namespace {

// A stored instant can hold anything a double can; the conversion to a whole number is
// defined only inside the integer's range. Far beyond any real date, values saturate
// (NaN counts as the reference moment).
qint64 saturated(double whole, double limit)
{
    if (std::isnan(whole))
        return 0;
    return static_cast<qint64>(std::clamp(whole, -limit, limit));
}

} // namespace

QDateTime toDateTime(Instant t)
{
    const double ms = std::floor((t + kReferenceOffset) * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(saturated(ms, 9.0e18), QTimeZone::utc());
}

Instant fromDateTime(const QDateTime &dt)
{
    return static_cast<double>(dt.toMSecsSinceEpoch()) / 1000.0 - kReferenceOffset;
}

Instant fromUnixSeconds(double unixSeconds)
{
    return unixSeconds - kReferenceOffset;
}

double toUnixSeconds(Instant t)
{
    return t + kReferenceOffset;
}

static QDateTime wholeSecond(Instant t)
{
    const double s = std::floor(t + kReferenceOffset);
    return QDateTime::fromSecsSinceEpoch(saturated(s, 9.0e15), QTimeZone::utc());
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
