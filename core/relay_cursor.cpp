#include "core/relay_cursor.h"

#include <algorithm>

bool relayCursor::isPlausible(QStringView id)
{
    if (id.isEmpty() || id.size() > maxLength)
        return false;
    return std::all_of(id.begin(), id.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-'
               || u == u'_' || u == u'.' || u == u'~';
    });
}
