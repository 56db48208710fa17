/*
 * Formats numbers, durations, clock readings and dates as Persian text. The formatters here build
 * their text first and pass the numerals through digits(), which swaps ASCII digits for Persian
 * ones; timeOfDay hands over to appLanguage instead. The two minute-based forms take their
 * rounding from appLanguage::wholeMinutes, while clock rounds up to seconds itself.
 */
#include "core/persian.h"

#include "core/app_language.h"

#include <QCalendar>
#include <QLocale>
#include <QTextBoundaryFinder>
#include <cmath>

namespace persian {

namespace {

constexpr char16_t kPersianZero = 0x06F0;

bool isAsciiDigit(QChar c)
{
    // Compared by code because QChar::isDigit also accepts digits of other scripts, for which the
    // offset in persianDigit would be wrong.
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

QChar persianDigit(QChar asciiDigit)
{
    // The Persian digits are consecutive, so '7' becomes U+06F7.
    return QChar(char16_t(kPersianZero + (asciiDigit.unicode() - u'0')));
}

// Seconds rounded up to whole seconds; negative and NaN count as 0, huge values saturate.
qint64 wholeSeconds(double seconds)
{
    // The negated test also catches NaN, which fails every comparison.
    if (!(seconds > 0))
        return 0;
    const double up = std::ceil(seconds);
    // This cap lies below 2^63, so the cast stays defined; infinity ends here too.
    constexpr double kMax = 9.0e18;
    return up >= kMax ? static_cast<qint64>(kMax) : static_cast<qint64>(up);
}

QDate dateIn(Instant t, const QTimeZone &zone)
{
    // The zone decides the date: 23:30 in UTC is already the next day three hours further east. An
    // invalid zone counts as UTC.
    return instant::toDateTime(t).toTimeZone(zone.isValid() ? zone : QTimeZone::utc()).date();
}

} // namespace

QString digits(const QString &text)
{
    // A digit can only belong to a larger character when a non-ASCII code unit touches it
    // (combining marks after it, prepended signs before it); otherwise no segmentation is
    // needed.
    bool anyDigit = false;
    bool needsClusters = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!isAsciiDigit(text.at(i)))
            continue;
        anyDigit = true;
        // Any non-ASCII neighbour counts, even an ordinary letter; that costs only the slower
        // path, not a different result.
        if ((i > 0 && text.at(i - 1).unicode() >= 0x80) || (i + 1 < n && text.at(i + 1).unicode() >= 0x80))
            needsClusters = true;
    }
    if (!anyDigit)
        return text;

    // Each replacement is one code unit for one, so positions in out and text stay the same.
    QString out = text;
    if (!needsClusters) {
        for (qsizetype i = 0; i < n; ++i)
            if (isAsciiDigit(out.at(i)))
                out[i] = persianDigit(out.at(i));
        return out;
    }

    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        // Only a digit that forms a cluster alone is changed. A 5 followed by the combining keycap
        // U+20E3 is a cluster of two units and stays as it is.
        if (end - start == 1 && isAsciiDigit(text.at(start)))
            out[start] = persianDigit(text.at(start));
        start = end;
    }
    return out;
}

QString number(qint64 value)
{
    // A minus sign is no digit and passes through unchanged.
    return digits(QString::number(value));
}

QString duration(double seconds)
{
    const qint64 m = appLanguage::wholeMinutes(seconds);
    const qint64 h = m / 60;
    const qint64 r = m % 60;
    // Under an hour, zero included, only minutes are named; 120 minutes give hours alone, and 135
    // give 2 hours and 15 minutes.
    if (m < 60)
        return number(m) + QStringLiteral(" دقیقه");
    if (r == 0)
        return number(h) + QStringLiteral(" ساعت");
    return number(h) + QStringLiteral(" ساعت و ") + number(r) + QStringLiteral(" دقیقه");
}

QString compactRemaining(double seconds)
{
    const qint64 m = appLanguage::wholeMinutes(seconds);
    if (m < 60)
        return number(m) + QStringLiteral(" دقیقه");
    // Minutes are padded and hours are not: 125 minutes read 2:05, in Persian digits.
    return digits(QString::asprintf("%lld:%02lld", static_cast<long long>(m / 60), static_cast<long long>(m % 60)));
}

QString clock(double seconds)
{
    // Rounding comes before the choice of form, so 59.2 seconds show 01:00 and 3599.5 show
    // 1:00:00. A countdown reaches 00:00 only when no time is left.
    const qint64 t = wholeSeconds(seconds);
    if (t < 3600)
        return digits(
            QString::asprintf("%02lld:%02lld", static_cast<long long>(t / 60), static_cast<long long>(t % 60)));
    return digits(QString::asprintf("%lld:%02lld:%02lld", static_cast<long long>(t / 3600),
                                    static_cast<long long>(t / 60 % 60), static_cast<long long>(t % 60)));
}

QString timeOfDay(Instant t, const QTimeZone &zone)
{
    return appLanguage::timeOfDay(AppLanguage::persian, t, zone);
}

QString shortDate(Instant t, const QTimeZone &zone)
{
    const QDate date = dateIn(t, zone);
    const QLocale locale(QStringLiteral("fa_IR"));
    // The calendar is passed explicitly because QDate is otherwise formatted as Gregorian. Digits
    // the locale already wrote in Persian pass through digits() unchanged.
    return digits(locale.toString(date, u"d MMMM", QCalendar(QCalendar::System::Jalali)));
}

} // namespace persian
