/*
 * Draws a selectable capsule and reports its state to screen readers. The owner changes the
 * selection through setSelected(), which feeds look(), paintLabel() and focusShape(); a click
 * leaves it alone.
 */
#include "app/ui/chip_button.h"

#include "app/ui/control_heights.h"
#include "app/ui/focus_ring.h"
#include "app/ui/theme_colors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

ChipButton::ChipButton(const QString &title, bool isSelected, std::function<void()> action, QWidget *parent)
    : ClearTextButtonStyle(title, parent), selected_(isSelected)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    AccessibleChoice::adopt(this);
}

void ChipButton::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    // The selected face is semi-bold, so the label's width, and with it the size hint, can change.
    updateGeometry();
    update();
    AccessibleChoice::notifyChosenChanged(this);
}

StyledButton::Look ChipButton::look() const
{
    Look l;
    l.face = selected_ ? AppFontFace::semiBold : AppFontFace::regular;
    l.fontSize = 15;
    l.horizontalPadding = 22;
    l.minimumHeight = controlHeight::kChip;
    l.singleLine = true;
    return l;
}

QSize ChipButton::sizeHint() const
{
    // Skips the direct base's version, which measures the bare text in font() and ignores the
    // padding and least height from look().
    return StyledButton::sizeHint();
}

QPainterPath ChipButton::shape() const
{
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    // Half the height rounds the ends fully: a 44-high chip gives a 43-high path and a radius of
    // 21.5.
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    return path;
}

void ChipButton::paintLabel(QPainter &p)
{
    const ThemeColors c = Theme::current();
    const QPainterPath path = shape();
    if (selected_)
        p.fillPath(path, c.ink);
    else
        p.strokePath(path, QPen(c.outline, 1));
    drawLabel(p, QRectF(rect()), selected_ ? c.inverse : c.ink);
    if (selected_ && showsFocusRing())
        focusRing::drawInside(p, QRectF(rect()), height() / 2.0, c.inverse);
}

QPainterPath ChipButton::focusShape() const
{
    // The selected chip carries its ring on its fill (paintLabel).
    return selected_ ? QPainterPath() : shape();
}
