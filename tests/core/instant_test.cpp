#include "core/instant.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(Instant, ReferenceDateIsZero)
{
    const QDateTime ref(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    EXPECT_EQ(instant::fromDateTime(ref), 0.0);
    EXPECT_EQ(instant::toDateTime(0.0), ref);
}

TEST(Instant, Iso8601TruncatesToWholeSeconds)
{
    // 2025-03-01T09:15:02Z plus a fraction.
    const QDateTime dt(QDate(2025, 3, 1), QTime(9, 15, 2), QTimeZone::utc());
    const Instant t = instant::fromDateTime(dt) + 0.75;
    EXPECT_EQ(instant::iso8601(t), QStringLiteral("2025-03-01T09:15:02Z"));
    EXPECT_EQ(instant::compactStamp(t), QStringLiteral("20250301T091502Z"));
    EXPECT_EQ(instant::iso8601(-0.5), QStringLiteral("2000-12-31T23:59:59Z"));
}

TEST(Instant, InstantsFarOutsideAnyDateSaturate)
{
    // Stored files can hold any double; the far future stays after every real date and
    // the far past before it, instead of wrapping around.
    const qint64 real = instant::toDateTime(1e10).toMSecsSinceEpoch();
    for (double far : {1e300, 1e19, double(INFINITY)}) {
        SCOPED_TRACE(far);
        EXPECT_GT(instant::toDateTime(far).toMSecsSinceEpoch(), real);
        EXPECT_LT(instant::toDateTime(-far).toMSecsSinceEpoch(), -real);
        EXPECT_EQ(instant::iso8601(far), instant::iso8601(1e300));
        EXPECT_NE(instant::iso8601(far), instant::iso8601(-1e300));
    }
    EXPECT_EQ(instant::toDateTime(std::nan("")).toMSecsSinceEpoch(), 0);
}
