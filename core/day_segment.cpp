/*
 * Builds a segment's text key, adding ".0" to whole seconds: 86400 and project Tea give
 * "86400.0-Tea".
 */
#include "core/day_segment.h"

#include <QLocale>

QString DaySegment::id() const
{
    const double unixSeconds = instant::toUnixSeconds(day);
    QString text = QString::number(unixSeconds, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QLatin1String(".0");
    return text + QLatin1Char('-') + project;
}
