/*
 * Doubles each ampersand on the way into a button label and undoes that on the way out, so text
 * survives the round trip.
 */
#include "app/ui/plain_text.h"

namespace plainText {

QString forButton(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return out;
}

QString shownFromButton(const QString &label)
{
    QString out;
    out.reserve(label.size());
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i] == QLatin1Char('&')) {
            if (i + 1 < label.size() && label[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                // Steps over the pair's second '&', so "&&&&" gives "&&".
                ++i;
            }
            continue;
        }
        out += label[i];
    }
    return out;
}

} // namespace plainText
