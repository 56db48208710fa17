/*
 * Holds what differs between the interface languages: stored code, own name, direction, locale and
 * the wording of numbers, times and dates. Persian durations and dates are handed to the persian
 * helpers, and other Persian text is built plain and then has its digits replaced. English and
 * German share one path, in which wholeMinutes does the rounding. Moments become local time
 * through inZone, for clock times and Latin dates alike.
 */
#include "core/app_language.h"

#include "core/persian.h"

#include <QCalendar>
#include <QLocale>
#include <cmath>

namespace appLanguage {

const QList<AppLanguage> &allCases()
{
    static const QList<AppLanguage> cases{AppLanguage::persian, AppLanguage::english, AppLanguage::german};
    return cases;
}

QString rawValue(AppLanguage language)
{
    // There is no default case, so compilers can warn when a new language is left out. The return
    // below serves only values outside the enum.
    switch (language) {
    case AppLanguage::persian: return QStringLiteral("fa");
    case AppLanguage::english: return QStringLiteral("en");
    case AppLanguage::german: return QStringLiteral("de");
    }
    return QStringLiteral("fa");
}

std::optional<AppLanguage> fromRawValue(const QString &raw)
{
    // The match is exact: "FA" or "fa_IR" gives no language. A language missing from allCases()
    // could be written but never read back.
    for (AppLanguage l : allCases())
        if (rawValue(l) == raw)
            return l;
    return std::nullopt;
}

QString nativeName(AppLanguage language)
{
    switch (language) {
    case AppLanguage::persian: return QStringLiteral("فارسی");
    case AppLanguage::english: return QStringLiteral("English");
    case AppLanguage::german: return QStringLiteral("Deutsch");
    }
    return {};
}

bool isRightToLeft(AppLanguage language)
{
    return language == AppLanguage::persian;
}

QString localeIdentifier(AppLanguage language)
{
    switch (language) {
    case AppLanguage::persian: return QStringLiteral("fa_IR");
    case AppLanguage::english: return QStringLiteral("en_GB");
    case AppLanguage::german: return QStringLiteral("de_DE");
    }
    return {};
}

} // namespace appLanguage

namespace appLanguage {

namespace {

// The split uses the rounded minutes: 3541 s becomes 60 minutes and reads "1 hr", while 3660 s
// gives 61 and reads "1 hr 1 min". Zero reads "0 min".
QString latinDuration(double seconds, const QString &hours, const QString &minutes)
{
    const qint64 m = wholeMinutes(seconds);
    const qint64 h = m / 60;
    const qint64 r = m % 60;
    if (m < 60)
        return QString::number(m) + u' ' + minutes;
    if (r == 0)
        return QString::number(h) + u' ' + hours;
    return QString::number(h) + u' ' + hours + u' ' + QString::number(r) + u' ' + minutes;
}

QDateTime inZone(Instant t, const QTimeZone &zone)
{
    return instant::toDateTime(t).toTimeZone(zone.isValid() ? zone : QTimeZone::utc());
}

} // namespace

qint64 wholeMinutes(double seconds)
{
    // Written as a negation so that NaN, which fails every comparison, returns here too.
    if (!(seconds > 0))
        return 0;
    const double m = std::ceil(seconds / 60.0);
    // Far beyond any real duration; keeps the conversion defined for absurd inputs.
    constexpr double kMax = 9.0e18;
    // The limit lies just under the largest qint64, about 9.22e18. Converting a larger double, or
    // infinity, would be undefined behaviour.
    return m >= kMax ? static_cast<qint64>(kMax) : static_cast<qint64>(m);
}

QString number(AppLanguage language, qint64 value)
{
    const QString plain = QString::number(value);
    return language == AppLanguage::persian ? persian::digits(plain) : plain;
}

QString timeOfDay(AppLanguage language, Instant t, const QTimeZone &zone)
{
    const QTime time = inZone(t, zone).time();
    // Seconds are cut off, not rounded: 09:59:59 shows as 09:59. The zeros are padded before the
    // Persian digits replace the Latin ones.
    const QString text = QString::asprintf("%02d:%02d", time.hour(), time.minute());
    return language == AppLanguage::persian ? persian::digits(text) : text;
}

QString duration(AppLanguage language, double seconds)
{
    switch (language) {
    case AppLanguage::persian: return persian::duration(seconds);
    case AppLanguage::english: return latinDuration(seconds, QStringLiteral("hr"), QStringLiteral("min"));
    case AppLanguage::german: return latinDuration(seconds, QStringLiteral("Std."), QStringLiteral("Min."));
    }
    return {};
}

QString compactRemaining(AppLanguage language, double seconds)
{
    if (language == AppLanguage::persian)
        return persian::compactRemaining(seconds);
    const qint64 m = wholeMinutes(seconds);
    if (m < 60)
        return QString::number(m)
               + (language == AppLanguage::english ? QStringLiteral(" min") : QStringLiteral(" Min."));
    // The hours do not wrap at a day: 1500 minutes read "25:00". Because rounding comes first,
    // 3541 s already reads "1:00" and not "60 min".
    return QString::asprintf("%lld:%02lld", static_cast<long long>(m / 60), static_cast<long long>(m % 60));
}

QString shortDate(AppLanguage language, Instant t, const QTimeZone &zone)
{
    if (language == AppLanguage::persian)
        return persian::shortDate(t, zone);
    // A fresh locale per call: nothing is cached, so the result never depends on history.
    const QDate date = inZone(t, zone).date();
    // The locale supplies the month name, while the explicit pattern and Gregorian calendar fix
    // the order and the calendar.
    const QLocale locale(localeIdentifier(language));
    const QCalendar gregorian(QCalendar::System::Gregorian);
    return language == AppLanguage::english ? locale.toString(date, u"d MMM", gregorian)
                                            : locale.toString(date, u"d. MMM", gregorian);
}

} // namespace appLanguage
