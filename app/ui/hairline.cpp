/*
 * Paints a one-pixel line that stretches sideways and repaints when the theme changes.
 */
#include "app/ui/hairline.h"

#include "app/ui/appearance.h"
#include "app/ui/theme.h"

#include <QPainter>

Hairline::Hairline(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
}

void Hairline::paintEvent(QPaintEvent *)
{
    // The colour is read at each paint, so update() alone follows a theme change.
    QPainter(this).fillRect(rect(), Theme::current().line);
}
