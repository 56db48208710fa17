/*
 * Maps themes to their stored strings and back. Reading compares against rawValue() for the themes
 * in allCases(), so a new theme needs an entry in both; the match is case-sensitive, and "Dusk"
 * gives nothing.
 */
#include "core/color_theme.h"

namespace colorTheme {

const QList<ColorTheme> &allCases()
{
    static const QList<ColorTheme> cases{ColorTheme::dusk, ColorTheme::dawn, ColorTheme::aurora};
    return cases;
}

QString rawValue(ColorTheme theme)
{
    switch (theme) {
    case ColorTheme::dusk: return QStringLiteral("dusk");
    case ColorTheme::dawn: return QStringLiteral("dawn");
    case ColorTheme::aurora: return QStringLiteral("aurora");
    }
    return QStringLiteral("dusk");
}

std::optional<ColorTheme> fromRawValue(const QString &raw)
{
    for (ColorTheme t : allCases())
        if (rawValue(t) == raw)
            return t;
    return std::nullopt;
}

} // namespace colorTheme
