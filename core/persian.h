#pragma once

#include "core/instant.h"

#include <QString>
#include <QTimeZone>

// The Persian side of formatting: Persian digits (U+06F0..U+06F9) and the Solar Hijri
// calendar. Pure functions, safe on any thread.
namespace persian {

// Every ASCII digit that stands alone as a character becomes the Persian digit of the same
// value; everything else (signs, colons, letters, Arabic-Indic digits, a digit that is part
// of a larger character such as a keycap) is kept as it is.
QString digits(const QString &text);

// Plain decimal text without grouping, a leading hyphen-minus when negative, Persian digits.
QString number(qint64 value);

// "۲۵ دقیقه", "۱ ساعت", "۱ ساعت و ۳۰ دقیقه": whole minutes, rounded up.
QString duration(double seconds);

// "۵۹ دقیقه" below an hour, "۱:۰۵" from 60 rounded-up minutes on.
QString compactRemaining(double seconds);

// Countdown in whole seconds rounded up: "۰۴:۰۹" below an hour, "۱:۰۰:۰۰" from then on.
QString clock(double seconds);

// Hour and minute in the given zone, two digits each: "۰۹:۰۵". An invalid zone means UTC.
QString timeOfDay(Instant t, const QTimeZone &zone);

// Solar Hijri day and full month name in the given zone: "۱ فروردین". An invalid zone
// means UTC.
QString shortDate(Instant t, const QTimeZone &zone);

} // namespace persian
