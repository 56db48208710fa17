#pragma once

#include "core/bidi_text.h"

#include <QString>

// A path as a notice shows it, on a line of its own: isolated from the sentence's direction,
// and held together where a line would otherwise break after a hyphen (a word joiner after
// each), so the whole path reads as one piece.
inline QString noticePath(const QString &path)
{
    QString out;
    out.reserve(path.size() + path.count(QLatin1Char('-')));
    for (const QChar c : path) {
        out += c;
        if (c == QLatin1Char('-'))
            out += QChar(0x2060);
    }
    return bidi::isolated(out);
}
