#pragma once

#include "core/color_theme.h"

#include <QColor>
#include <QPalette>
#include <optional>

// The palette of one colour theme.
struct ThemeColors {
    bool isDark = true;
    QColor base;
    QColor glowA;
    QColor glowB;
    QColor ink;     // primary text, selected chip fill
    QColor inverse; // text on an ink fill
    QColor muted;   // secondary text
    QColor accent;
    QColor accent2;    // second stop of the accent gradient
    QColor onAccent;   // text and marks on the accent gradient
    QColor raised;     // card surfaces
    QColor accentSoft; // soft fills
    QColor line;       // hairlines and the edges of cards
    QColor outline;    // the edges of controls: at least 3:1 against the page and the cards
    QColor notice;
    QColor nsInk;   // ink for text drawn by the text field
    QColor nsMuted; // muted for the text field's placeholder

    bool operator==(const ThemeColors &) const = default;
};

// The three palettes and the chart colours.
class Theme {
public:
    Theme() = delete;

    static ThemeColors colors(ColorTheme theme);
    // The palette of the current theme of Appearance.
    static ThemeColors current();

    // Chart colour of series `slot` for the current theme; out-of-range or absent
    // slots give the theme's muted colour.
    static QColor series(std::optional<int> slot);
    static QColor series(std::optional<int> slot, ColorTheme theme);

    // The widget palette that gives standard widgets (menus, scroll bars, tool tips)
    // the theme's dark or light look.
    static QPalette palette(const ThemeColors &colors);

    // Sets the application palette now and again on every theme change.
    static void installApplicationPalette();
};
