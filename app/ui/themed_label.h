#pragma once

#include "app/ui/app_fonts.h"
#include "app/ui/theme.h"

#include <QLabel>

// A label of outside or localized text in one of the program's faces, coloured by a
// palette entry of the current theme; it recolours itself when the theme changes.
// Text is always shown as plain text.
class ThemedLabel : public QLabel {
    Q_OBJECT
public:
    using ColorRole = QColor ThemeColors::*;

    ThemedLabel(const QString &text, AppFontFace face, double points, ColorRole color,
                QWidget *parent = nullptr);

    void setFace(AppFontFace face, double points);
    void setColorRole(ColorRole color);
    ColorRole colorRole() const { return color_; }

private:
    void applyTheme();

    ColorRole color_;
};
