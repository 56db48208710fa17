/*
 * Draws an outlined button that is filled only while held down. Its measures come from look(),
 * scaled by the overlay factor, and the label is drawn over the fill.
 */
#include "app/ui/quiet_link_style.h"

#include "app/ui/control_heights.h"
#include "app/ui/overlay_scale.h"
#include "app/ui/theme_colors.h"

#include <QPainter>
#include <QPainterPath>

QuietLinkStyle::QuietLinkStyle(const QString &label, QWidget *parent) : StyledButton(label, parent) {}

StyledButton::Look QuietLinkStyle::look() const
{
    const double s = OverlayScale::of(this);
    return {AppFontFace::regular, 15 * s, 14 * s, 0, controlHeight::kQuietLink * s, 10 * s, true};
}

void QuietLinkStyle::paintEvent(QPaintEvent *)
{
    const ThemeColors c = Theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is stroked inside the bounds so it is never clipped.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Read from look() on each paint, so the corners follow the current overlay factor.
    const double radius = look().cornerRadius;
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.setBrush(isDown() ? QBrush(c.accentSoft) : QBrush(Qt::NoBrush));
    p.setPen(QPen(c.outline, 1));
    p.drawPath(path);
    drawLabel(p, QRectF(rect()), c.muted);
    // Comes last, so neither the fill nor the label covers the ring.
    drawFocusRing(p, path);
}
