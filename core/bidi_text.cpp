/*
 * Stops at the first strongly right-to-left character; empty text gives false.
 */
#include "core/bidi_text.h"

bool bidi::hasRightToLeftScript(QStringView text)
{
    for (const QChar ch : text) {
        const QChar::Direction d = ch.direction();
        if (d == QChar::DirR || d == QChar::DirAL)
            return true;
    }
    return false;
}
