#pragma once

#include "core/instant.h"

#include <QList>
#include <QString>
#include <QTimeZone>
#include <optional>

// The language of the whole interface. Persisted as "fa", "en", "de".
enum class AppLanguage { persian, english, german };

namespace appLanguage {

const QList<AppLanguage> &allCases();
QString rawValue(AppLanguage language);
std::optional<AppLanguage> fromRawValue(const QString &raw);
QString nativeName(AppLanguage language);
bool isRightToLeft(AppLanguage language);
QString localeIdentifier(AppLanguage language);

// Formatting for the screens. All pure; Persian always writes Persian digits.

// Seconds as whole minutes rounded up: 1 s is already one minute, 61 s two. Negative and
// NaN count as 0; values too large for the count saturate.
qint64 wholeMinutes(double seconds);

// Plain decimal text, no grouping separators, leading hyphen-minus when negative.
QString number(AppLanguage language, qint64 value);

// 24-hour "HH:mm" of the moment in the given zone. An invalid zone means UTC.
QString timeOfDay(AppLanguage language, Instant t, const QTimeZone &zone);

// Length of a stretch of time in whole minutes rounded up: "25 min", "1 hr", "1 hr 30 min"
// (German "Std." and "Min."). No plural forms.
QString duration(AppLanguage language, double seconds);

// Short countdown label: minutes below 60 rounded-up minutes ("59 min"), then "H:MM".
QString compactRemaining(AppLanguage language, double seconds);

// Day and month of the moment in the given zone: "1 Mar", "1. März", "۱ فروردین" (Solar
// Hijri calendar for Persian). An invalid zone means UTC.
QString shortDate(AppLanguage language, Instant t, const QTimeZone &zone);

} // namespace appLanguage
