/*
 * Paints one tick mark in either state around a centre point, then restores the painter's pen,
 * brush and hints for the caller.
 */
#include "app/ui/round_tick.h"

#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"

#include <QPainter>
#include <QPainterPath>

void roundTick::paint(QPainter &p, const QPointF &centre, bool ticked, double radius)
{
    const ThemeColors c = Theme::current();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (!ticked) {
        p.setPen(QPen(c.muted, 1.7));
        p.setBrush(Qt::NoBrush);
        // Half of the 1.7 pen lies outside the path, so taking 0.85 off puts the ring's outer edge
        // at `radius`, level with the disc.
        p.drawEllipse(centre, radius - 0.85, radius - 0.85);
        p.restore();
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(c.accent);
    p.drawEllipse(centre, radius, radius);
    QPainterPath check;
    check.moveTo(centre + QPointF(-4.6, 0.2));
    check.lineTo(centre + QPointF(-1.4, 3.4));
    check.lineTo(centre + QPointF(4.8, -3.4));
    p.setPen(QPen(c.base, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(check);
    p.restore();
}
