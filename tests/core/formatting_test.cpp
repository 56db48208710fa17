/*
 * Pins the exact text that durations, remaining times, numbers, clock times and dates take in
 * English, German and Persian. The tests walk tables of inputs whose expected strings are UTF-16
 * literals, turned into QString at the comparison. Where Persian text can be had both through
 * appLanguage and straight from persian, both routes are held to the same column, so they cannot
 * drift apart. Instants are built in UTC and shown in the zone a row names. The tests share only
 * constants and pure helpers, so they can run in any order.
 */
#include "core/app_language.h"
#include "core/persian.h"
#include "tests/core/short_languages.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using shortlanguages::de;
using shortlanguages::en;
using shortlanguages::fa;

// NaN compares false with everything, so a guard written as "seconds <= 0" lets it through. The
// tables list it beside zero and negative input to demand the same text.
const double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// Noon is the default hour so that a row giving only a date stays on that date in its zone: 12:00
// UTC is 15:30 in Tehran.
Instant utc(int y, int mo, int d, int h = 12, int mi = 0)
{
    return instant::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc()));
}

// The id is looked up in the time zone data available to Qt; an id it does not know gives an
// invalid zone rather than an error.
QTimeZone zoneNamed(const char *id)
{
    return QTimeZone(QByteArray(id));
}

// Looks for '0' to '9' only, so Persian digits do not count. QChar::isDigit would accept those too
// and be useless here.
bool hasAsciiDigit(const QString &s)
{
    for (QChar c : s)
        if (c >= u'0' && c <= u'9')
            return true;
    return false;
}

} // namespace

// Seconds are rounded up to whole minutes first and split into hours afterwards. 60.4 s becomes 2
// minutes; 113,400 s becomes 1,890 minutes, which is 31 hours and 30 minutes, as hours are not
// folded into days.
TEST(Formatting, DurationAndCompactRemainingWorkedValues)
{
    struct Case {
        double seconds;
        // The first three columns hold the spelled-out duration, the last three the compact form.
        // The two agree below an hour; from there the compact one turns to hours:minutes with
        // two-digit minutes.
        const char16_t *durEn, *durDe, *durFa, *compEn, *compDe, *compFa;
    };
    const Case cases[] = {
        {-30, u"0 min", u"0 Min.", u"۰ دقیقه", u"0 min", u"0 Min.", u"۰ دقیقه"},
        {0, u"0 min", u"0 Min.", u"۰ دقیقه", u"0 min", u"0 Min.", u"۰ دقیقه"},
        {kNotANumber, u"0 min", u"0 Min.", u"۰ دقیقه", u"0 min", u"0 Min.", u"۰ دقیقه"},
        {0.4, u"1 min", u"1 Min.", u"۱ دقیقه", u"1 min", u"1 Min.", u"۱ دقیقه"},
        {59, u"1 min", u"1 Min.", u"۱ دقیقه", u"1 min", u"1 Min.", u"۱ دقیقه"},
        {60, u"1 min", u"1 Min.", u"۱ دقیقه", u"1 min", u"1 Min.", u"۱ دقیقه"},
        {60.4, u"2 min", u"2 Min.", u"۲ دقیقه", u"2 min", u"2 Min.", u"۲ دقیقه"},
        {61, u"2 min", u"2 Min.", u"۲ دقیقه", u"2 min", u"2 Min.", u"۲ دقیقه"},
        {3540, u"59 min", u"59 Min.", u"۵۹ دقیقه", u"59 min", u"59 Min.", u"۵۹ دقیقه"},
        // The switch to hours happens at 60 rounded-up minutes, not at 3,600 seconds.
        {3541, u"1 hr", u"1 Std.", u"۱ ساعت", u"1:00", u"1:00", u"۱:۰۰"},
        {3600, u"1 hr", u"1 Std.", u"۱ ساعت", u"1:00", u"1:00", u"۱:۰۰"},
        {3601, u"1 hr 1 min", u"1 Std. 1 Min.", u"۱ ساعت و ۱ دقیقه", u"1:01", u"1:01", u"۱:۰۱"},
        {3660, u"1 hr 1 min", u"1 Std. 1 Min.", u"۱ ساعت و ۱ دقیقه", u"1:01", u"1:01", u"۱:۰۱"},
        {5400, u"1 hr 30 min", u"1 Std. 30 Min.", u"۱ ساعت و ۳۰ دقیقه", u"1:30", u"1:30", u"۱:۳۰"},
        {7200, u"2 hr", u"2 Std.", u"۲ ساعت", u"2:00", u"2:00", u"۲:۰۰"},
        {11700, u"3 hr 15 min", u"3 Std. 15 Min.", u"۳ ساعت و ۱۵ دقیقه", u"3:15", u"3:15", u"۳:۱۵"},
        {86400, u"24 hr", u"24 Std.", u"۲۴ ساعت", u"24:00", u"24:00", u"۲۴:۰۰"},
        {113400, u"31 hr 30 min", u"31 Std. 30 Min.", u"۳۱ ساعت و ۳۰ دقیقه", u"31:30", u"31:30", u"۳۱:۳۰"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(appLanguage::duration(en, c.seconds), QString::fromUtf16(c.durEn));
        EXPECT_EQ(appLanguage::duration(de, c.seconds), QString::fromUtf16(c.durDe));
        // The Persian column is checked twice, through the language switch and by the direct call
        // below, here and for the compact form.
        EXPECT_EQ(appLanguage::duration(fa, c.seconds), QString::fromUtf16(c.durFa));
        EXPECT_EQ(persian::duration(c.seconds), QString::fromUtf16(c.durFa));
        EXPECT_EQ(appLanguage::compactRemaining(en, c.seconds), QString::fromUtf16(c.compEn));
        EXPECT_EQ(appLanguage::compactRemaining(de, c.seconds), QString::fromUtf16(c.compDe));
        EXPECT_EQ(appLanguage::compactRemaining(fa, c.seconds), QString::fromUtf16(c.compFa));
        EXPECT_EQ(persian::compactRemaining(c.seconds), QString::fromUtf16(c.compFa));
    }
}

TEST(Formatting, WholeMinutesRoundUpAndStayDefinedForAbsurdInput)
{
    // The smallest positive remainder already counts as a minute, so time that is still left never
    // shows as zero.
    EXPECT_EQ(appLanguage::wholeMinutes(0.001), 1);
    EXPECT_EQ(appLanguage::wholeMinutes(120), 2);
    // Rounding up has no tolerance: a millionth of a second past two minutes makes three.
    EXPECT_EQ(appLanguage::wholeMinutes(120.000001), 3);
    EXPECT_EQ(appLanguage::wholeMinutes(-std::numeric_limits<double>::infinity()), 0);
    // Infinity and overflowing values saturate instead of converting out of range.
    const qint64 huge = appLanguage::wholeMinutes(std::numeric_limits<double>::infinity());
    // Only a lower bound of 2^62 is asked for, which leaves the exact saturation value open while
    // ruling out a wrapped or negative result.
    EXPECT_GT(huge, qint64(1) << 62);
    // 1e300 is finite but far beyond qint64, so it has to end at the same value as infinity.
    EXPECT_EQ(appLanguage::wholeMinutes(1e300), huge);
    // The saturated minute count must also survive the split into hours and minutes; its wording
    // is left open.
    EXPECT_FALSE(appLanguage::duration(en, 1e300).isEmpty());
}

TEST(Formatting, PersianDigitsReplaceOnlyStandaloneAsciiDigits)
{
    struct Case {
        const char16_t *in, *out;
    };
    const Case cases[] = {
        {u"", u""},
        {u"no digits here", u"no digits here"},
        {u"0123456789", u"۰۱۲۳۴۵۶۷۸۹"},
        {u"12:05", u"۱۲:۰۵"},
        {u"-5", u"-۵"},
        {u"۷ روز", u"۷ روز"},
        // Arabic-Indic digits are a different script's digits and stay.
        {u"٠١٢٣", u"٠١٢٣"},
        // Digits touching Persian letters still change.
        {u"ساعت9", u"ساعت۹"},
        {u"3اپ", u"۳اپ"},
        // A digit that is only part of a larger character (keycap, combining mark) stays.
        {u"1\u20E3 and 2", u"1\u20E3 and ۲"},
        {u"a5\u0301b", u"a5\u0301b"},
    };
    for (const Case &c : cases) {
        const QString in = QString::fromUtf16(c.in);
        SCOPED_TRACE(in.toStdString());
        const QString out = persian::digits(in);
        EXPECT_EQ(out, QString::fromUtf16(c.out));
        // An ASCII digit and its Persian counterpart each take one UTF-16 unit, so positions in
        // the text stay valid after the replacement.
        EXPECT_EQ(out.size(), in.size());
    }
}

TEST(Formatting, NumbersHaveNoGroupingInAnyLanguage)
{
    struct Case {
        qint64 value;
        const char16_t *latin, *persian;
    };
    // The smallest qint64 is listed because its magnitude does not fit the type: code that negates
    // the value before printing digits would overflow.
    const Case cases[] = {
        {0, u"0", u"۰"},
        {-5, u"-5", u"-۵"},
        {1234, u"1234", u"۱۲۳۴"},
        {1234567, u"1234567", u"۱۲۳۴۵۶۷"},
        {std::numeric_limits<qint64>::min(), u"-9223372036854775808", u"-۹۲۲۳۳۷۲۰۳۶۸۵۴۷۷۵۸۰۸"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(appLanguage::number(en, c.value), QString::fromUtf16(c.latin));
        EXPECT_EQ(appLanguage::number(de, c.value), QString::fromUtf16(c.latin));
        EXPECT_EQ(appLanguage::number(fa, c.value), QString::fromUtf16(c.persian));
        EXPECT_EQ(persian::number(c.value), QString::fromUtf16(c.persian));
    }
}

// Hours appear only once they are needed and are not padded, while minutes and seconds have two
// digits. 249 s is 4 minutes and 9 seconds; 3599.5 s rounds up to 3600 first and so gains the hour
// part.
TEST(Formatting, PersianClockCountsWholeSecondsRoundedUp)
{
    struct Case {
        double seconds;
        const char16_t *text;
    };
    const Case cases[] = {
        {-4, u"۰۰:۰۰"},   {kNotANumber, u"۰۰:۰۰"}, {0, u"۰۰:۰۰"},      {59.2, u"۰۱:۰۰"},   {249, u"۰۴:۰۹"},
        {3599, u"۵۹:۵۹"}, {3599.5, u"۱:۰۰:۰۰"},    {3600, u"۱:۰۰:۰۰"}, {3661, u"۱:۰۱:۰۱"}, {36000, u"۱۰:۰۰:۰۰"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(persian::clock(c.seconds), QString::fromUtf16(c.text));
    }
}

TEST(Formatting, TimeOfDayUsesTheGivenZoneAndTwoDigits)
{
    struct Case {
        Instant t;
        const char *zoneId;
        const char16_t *latin, *persian;
    };
    // The Berlin row crosses midnight: 22:00 UTC in July is 00:00 of the next day in summer time,
    // and must not be written as 24:00.
    const Case cases[] = {
        // 05:35 UTC is five past nine in Tehran (UTC+3:30).
        {utc(2025, 3, 1, 5, 35), "Asia/Tehran", u"09:05", u"۰۹:۰۵"},
        {utc(2025, 3, 1, 5, 35), "UTC", u"05:35", u"۰۵:۳۵"},
        {utc(2025, 7, 1, 22, 0), "Europe/Berlin", u"00:00", u"۰۰:۰۰"},
        {utc(2025, 1, 1, 23, 59), "UTC", u"23:59", u"۲۳:۵۹"},
        // An invalid zone falls back to UTC.
        {utc(2025, 1, 1, 7, 3), "", u"07:03", u"۰۷:۰۳"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zoneId);
        // An empty id stands for a default-constructed QTimeZone, which is invalid, and so reaches
        // the fallback to UTC.
        const QTimeZone z = *c.zoneId ? zoneNamed(c.zoneId) : QTimeZone();
        EXPECT_EQ(appLanguage::timeOfDay(en, c.t, z), QString::fromUtf16(c.latin));
        EXPECT_EQ(appLanguage::timeOfDay(de, c.t, z), QString::fromUtf16(c.latin));
        EXPECT_EQ(appLanguage::timeOfDay(fa, c.t, z), QString::fromUtf16(c.persian));
        EXPECT_EQ(persian::timeOfDay(c.t, z), QString::fromUtf16(c.persian));
    }
    // Fractions of a second never round the minute up.
    EXPECT_EQ(appLanguage::timeOfDay(en, utc(2025, 1, 1, 9, 4) + 59.999, QTimeZone::utc()), QStringLiteral("09:04"));
}

// The day is settled in the given zone before the calendar conversion, so one instant can carry
// two dates. The rows sit around year ends, where a wrong leap year shifts the result by a day.
TEST(Formatting, PersianShortDateFollowsTheSolarHijriCalendar)
{
    struct Case {
        Instant t;
        const char *zoneId;
        const char16_t *text;
    };
    const Case cases[] = {
        // Year ends and Nowruz: 1402 ends on 29 Esfand; 1403 is a leap year with 30 Esfand.
        {utc(2024, 3, 19), "Asia/Tehran", u"۲۹ اسفند"},
        {utc(2024, 3, 20), "Asia/Tehran", u"۱ فروردین"},
        {utc(2025, 3, 20), "Asia/Tehran", u"۳۰ اسفند"},
        {utc(2025, 3, 21), "Asia/Tehran", u"۱ فروردین"},
        {utc(2026, 3, 20), "Asia/Tehran", u"۲۹ اسفند"},
        {utc(2026, 3, 21), "Asia/Tehran", u"۱ فروردین"},
        // 21:00 UTC on 20 March 2025 is already past midnight in Tehran, not yet in UTC.
        {utc(2025, 3, 20, 21, 0), "Asia/Tehran", u"۱ فروردین"},
        {utc(2025, 3, 20, 21, 0), "UTC", u"۳۰ اسفند"},
        {utc(2025, 1, 5), "Asia/Tehran", u"۱۶ دی"},
        {utc(2025, 9, 23), "Asia/Tehran", u"۱ مهر"},
        {utc(2025, 6, 15), "Asia/Tehran", u"۲۵ خرداد"},
    };
    for (const Case &c : cases) {
        // The trace names instant and zone together, since the same instant appears with two
        // zones.
        SCOPED_TRACE(instant::iso8601(c.t).toStdString() + " " + c.zoneId);
        const QTimeZone z = zoneNamed(c.zoneId);
        const QString text = appLanguage::shortDate(fa, c.t, z);
        EXPECT_EQ(text, QString::fromUtf16(c.text));
        EXPECT_EQ(persian::shortDate(c.t, z), text);
        // This holds whatever the table says: a Latin digit typed into an expected string by
        // mistake would pass the comparison above but fail here.
        EXPECT_FALSE(hasAsciiDigit(text));
    }
}

TEST(Formatting, LatinShortDatesUseTheGregorianCalendar)
{
    struct Case {
        Instant t;
        const char *zoneId;
        const char16_t *english, *german;
    };
    // Days have no leading zero. German puts a dot after the day and after a shortened month, but
    // März is written in full and takes none.
    const Case cases[] = {
        {utc(2025, 3, 21), "UTC", u"21 Mar", u"21. März"},
        {utc(2025, 3, 1), "Europe/London", u"1 Mar", u"1. März"},
        {utc(2025, 1, 5), "UTC", u"5 Jan", u"5. Jan."},
        // New Year's Eve in UTC is already New Year's Day in Berlin.
        {utc(2024, 12, 31, 23, 30), "Europe/Berlin", u"1 Jan", u"1. Jan."},
        {utc(2024, 12, 31, 23, 30), "UTC", u"31 Dec", u"31. Dez."},
        {utc(2024, 2, 29), "UTC", u"29 Feb", u"29. Feb."},
    };
    for (const Case &c : cases) {
        // The zone is part of the trace because New Year's Eve is listed once for Berlin and once
        // for UTC.
        SCOPED_TRACE(instant::iso8601(c.t).toStdString() + " " + c.zoneId);
        const QTimeZone z = zoneNamed(c.zoneId);
        EXPECT_EQ(appLanguage::shortDate(en, c.t, z), QString::fromUtf16(c.english));
        EXPECT_EQ(appLanguage::shortDate(de, c.t, z), QString::fromUtf16(c.german));
    }
}
