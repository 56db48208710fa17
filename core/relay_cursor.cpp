#include "core/relay_cursor.h"

#include <QChar>
#include <QList>
#include <algorithm>

bool relayCursor::isPlausible(QStringView id)
{
    // Two UTF-16 units at most for a character: anything longer is too long at once.
    if (id.isEmpty() || id.size() > 2 * maxLength)
        return false;
    const QList<uint> characters = id.toUcs4();
    return characters.size() <= maxLength && std::none_of(characters.cbegin(), characters.cend(), [](uint c) {
               return QChar::category(char32_t(c)) == QChar::Other_Control;
           });
}
