/*
 * Draws a filled, rounded button with a write mark and a one-line label centred as a pair.
 * sizeHint() and paintLabel() measure with the same constants and font, so the hinted width leaves
 * room for the whole label; shape() gives both the painted outline and the form the button
 * reports.
 */
#include "app/panels/write_thought_button.h"

#include "app/panels/panel_parts.h"
#include "app/ui/app_fonts.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr double kWriteFont = 15;
constexpr double kWritePadding = 12;
constexpr double kWriteMinHeight = 46;
constexpr double kWriteRadius = 13;
constexpr double kWriteGap = 7;
} // namespace

WriteThoughtButton::WriteThoughtButton(const QString &label, QWidget *parent) : ClearTextButtonStyle(label, parent)
{
    setFont(AppFonts::font(AppFontFace::semiBold, kWriteFont));
    setCursor(Qt::PointingHandCursor);
}

QSize WriteThoughtButton::sizeHint() const
{
    const QFontMetricsF fm(font());
    // A label 130.4 wide gives 24 + 15 + 7 + 130.4 = 176.4, rounded up to 177 so the text is not
    // cut by a fraction of a pixel.
    const double w = kWritePadding * 2 + kWriteFont + kWriteGap + fm.horizontalAdvance(label());
    return {int(std::ceil(w)), int(std::max(kWriteMinHeight, fm.height()))};
}

StyledButton::Look WriteThoughtButton::look() const
{
    Look l;
    l.face = AppFontFace::semiBold;
    l.fontSize = kWriteFont;
    l.horizontalPadding = kWritePadding;
    l.minimumHeight = kWriteMinHeight;
    l.cornerRadius = kWriteRadius;
    l.singleLine = true;
    return l;
}

QPainterPath WriteThoughtButton::shape() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kWriteRadius, kWriteRadius);
    return path;
}

void WriteThoughtButton::paintLabel(QPainter &p)
{
    const ThemeColors c = Theme::current();
    p.setPen(Qt::NoPen);
    p.setBrush(c.accent);
    p.drawPath(shape());
    const QFontMetricsF fm(font());
    // With width 120 and a label of 100, 120 - 24 - 15 - 7 leaves 74; the pair is then 96 wide and
    // starts at 12. Left to right, the mark stands at 12 and the text at 34; right to left, the
    // text stands at 12 and the mark at 93.
    const double textWidth =
        std::min(fm.horizontalAdvance(label()), width() - kWritePadding * 2 - kWriteFont - kWriteGap);
    const double total = kWriteFont + kWriteGap + textWidth;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double start = (width() - total) / 2;
    const double markX = rtl ? start + textWidth + kWriteGap : start;
    const double textX = rtl ? start : start + kWriteFont + kWriteGap;
    panelParts::paintWriteMark(p, QRectF(markX, (height() - kWriteFont) / 2, kWriteFont, kWriteFont), c.onAccent);
    p.setFont(font());
    p.setPen(c.onAccent);
    p.drawText(QRectF(textX, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
               fm.elidedText(label(), Qt::ElideRight, textWidth));
}
