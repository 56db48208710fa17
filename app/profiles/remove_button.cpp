/*
 * Draws a round button, a soft accent disc with a small cross on it, and gives the same circle as
 * its shape.
 */
#include "app/profiles/remove_button.h"

#include "app/profiles/editor_symbols.h"
#include "app/ui/theme_colors.h"

#include <QPainter>
#include <QPainterPath>

RemoveButton::RemoveButton(QWidget *parent) : ClearTextButtonStyle(QString(), parent)
{
    setFixedSize(36, 36);
    setCursor(Qt::PointingHandCursor);
}

QPainterPath RemoveButton::shape() const
{
    QPainterPath path;
    path.addEllipse(QRectF(rect()));
    return path;
}

void RemoveButton::paintLabel(QPainter &p)
{
    const ThemeColors c = Theme::current();
    p.setPen(Qt::NoPen);
    p.setBrush(c.accentSoft);
    p.drawEllipse(QRectF(rect()));
    const QRectF mark(QPointF(0, 0), QSizeF(13, 13));
    // Moves the mark's centre onto the button's: from 6.5 to 18 on both axes, so the cross spans
    // 11.5 to 24.5.
    editorSymbols::paintSymbol(p, mark.translated(QRectF(rect()).center() - mark.center()), editorSymbols::crossSymbol,
                               c.muted);
}
