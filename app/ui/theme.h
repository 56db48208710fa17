#pragma once

#include "app/ui/theme_colors.h"
#include "core/color_theme.h"

#include <QColor>
#include <QPalette>
#include <optional>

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
