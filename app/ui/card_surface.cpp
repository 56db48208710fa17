/*
 * Paints a rounded rectangle in the current theme's colours and repaints on a theme change.
 */
#include "app/ui/card_surface.h"

#include "app/ui/appearance.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"

#include <QPainter>
#include <QPainterPath>

CardSurface::CardSurface(double cornerRadius, QWidget *parent) : QWidget(parent), cornerRadius_(cornerRadius)
{
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
}

void CardSurface::paintEvent(QPaintEvent *)
{
    const ThemeColors c = Theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A one-pixel pen straddles its path: at width 100 the path runs from 0.5 to 99.5, so the line
    // fills 0 to 100 uncut.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, cornerRadius_, cornerRadius_);
    p.fillPath(path, c.raised);
    p.strokePath(path, QPen(c.line, 1));
}
