#pragma once

#include "core/app_language.h"

#include <QChar>
#include <QString>
#include <QStringView>

// Text direction inside the program's sentences. A sentence starts with the mark of its
// language's direction, so a sentence that begins with outside words (a name, a path) still
// runs the language's way; the outside words are isolated, so their own direction neither
// reorders the sentence around them nor takes on its direction.
namespace bidi {

// The right-to-left mark for Persian, the left-to-right mark otherwise.
inline QChar directionMark(AppLanguage language)
{
    return appLanguage::isRightToLeft(language) ? QChar(0x200F) : QChar(0x200E);
}

// `text` between first-strong and pop isolates.
inline QString isolated(const QString &text)
{
    return QChar(0x2068) + text + QChar(0x2069);
}

// Whether the text holds a letter of a right-to-left script (Persian, Arabic, Hebrew).
bool hasRightToLeftScript(QStringView text);

} // namespace bidi
