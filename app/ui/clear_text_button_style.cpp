/*
 * Sizes and paints a button as bare text, leaving the drawing to paintLabel() so that subclasses
 * can replace it.
 */
#include "app/ui/clear_text_button_style.h"

#include <QFontMetricsF>
#include <QPainter>

ClearTextButtonStyle::ClearTextButtonStyle(const QString &label, QWidget *parent) : StyledButton(label, parent) {}

StyledButton::Look ClearTextButtonStyle::look() const
{
    Look l;
    l.singleLine = false;
    return l;
}

QSize ClearTextButtonStyle::sizeHint() const
{
    const QFontMetricsF fm(font());
    // The huge box never forces a wrap, so the hint is the text's natural size, broken only at its
    // own line breaks.
    const QSizeF s = fm.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignCenter, label()).size();
    return ceiled(s.width(), s.height());
}

void ClearTextButtonStyle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before both draws, so label and focus ring fade together.
    if (isDown())
        p.setOpacity(0.75);
    paintLabel(p);
    drawFocusRing(p, focusShape());
}

void ClearTextButtonStyle::paintLabel(QPainter &p)
{
    p.setFont(font());
    // Disabled looks like enabled: a screen that disables one dims it itself.
    p.setPen(palette().color(QPalette::Active, QPalette::WindowText));
    p.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextWordWrap, label());
}
