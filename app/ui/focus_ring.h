#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The keyboard's ring on a control filled with its selection or the accent: a ring in the
// accent would vanish on such a fill, so it runs inside the edge, clear of it, in the colour
// of the control's label, which stands out from the fill on both sides of it.
namespace focusRing {

inline constexpr double kWidth = 2;
// From the control's edge to the middle of the ring.
inline constexpr double kInset = 4;

// A rounded ring inside `rect`, whose corners have `cornerRadius`.
void drawInside(QPainter &p, const QRectF &rect, double cornerRadius, const QColor &color, double inset = kInset);

} // namespace focusRing
