#pragma once

#include "core/color_theme.h"

#include <QWidget>
#include <optional>

// The background of every window: the theme's base colour with two soft glows, one
// near the top-right corner and one at the bottom-left. Without a theme of its own it
// follows the current theme.
class ThemeBackground : public QWidget {
    Q_OBJECT
public:
    explicit ThemeBackground(std::optional<ColorTheme> theme = std::nullopt, QWidget *parent = nullptr);

    std::optional<ColorTheme> theme() const { return theme_; }
    void setTheme(std::optional<ColorTheme> theme);
    // The theme actually drawn.
    ColorTheme effectiveTheme() const;

    // The glows fade out at 0.75 of the larger side.
    static double glowRadius(const QSizeF &size);
    // Paints the background into any rectangle (windows that draw it themselves).
    static void paint(QPainter &p, const QRectF &rect, ColorTheme theme);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<ColorTheme> theme_;
};
