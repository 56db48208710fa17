/*
 * Strokes a rounded ring inside a rectangle and hands the painter back in its earlier state.
 */
#include "app/ui/focus_ring.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

void focusRing::drawInside(QPainter &p, const QRectF &rect, double cornerRadius, const QColor &color, double inset)
{
    // Corner 14 less inset 4 gives 10, concentric with the edge; never below zero.
    const double radius = std::max(0.0, cornerRadius - inset);
    QPainterPath ring;
    ring.addRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.strokePath(ring, QPen(color, kWidth));
    p.restore();
}
