/*
 * Paints a flat rounded button: look() gives the metrics, the base class turns them into outline,
 * label and focus ring, and paintEvent() draws these in that order.
 */
#include "app/ui/soft_button_style.h"

#include "app/ui/control_heights.h"
#include "app/ui/theme_colors.h"

#include <QPainter>
#include <QPainterPath>

SoftButtonStyle::SoftButtonStyle(const QString &label, QWidget *parent) : StyledButton(label, parent) {}

StyledButton::Look SoftButtonStyle::look() const
{
    return {AppFontFace::medium, 15, 16, 0, controlHeight::kSoftButton, 12, true};
}

void SoftButtonStyle::paintEvent(QPaintEvent *)
{
    const ThemeColors c = Theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so the fill, label and ring of a pressed button fade together.
    if (isDown())
        p.setOpacity(0.7);
    const QPainterPath path = shape();
    p.setPen(Qt::NoPen);
    p.setBrush(c.accentSoft);
    p.drawPath(path);
    drawLabel(p, QRectF(rect()), c.ink);
    drawFocusRing(p, path);
}
