/*
 * Paints a link as an outlined, rounded button whose symbol and label form one centred block.
 * sizeHint adds the symbol's room to the base width, and paintEvent takes the same room off again
 * before it shortens the label.
 */
#include "app/profiles/symbol_link_button.h"

#include "app/profiles/editor_symbols.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
constexpr double kSymbolSide = 16;
constexpr double kSymbolGap = 6;
} // namespace

// symbol_ keeps the pointer and not a copy of the characters, so the string must outlive the
// button; a literal or a static constant does.
SymbolLinkButton::SymbolLinkButton(const char *symbol, const QString &label, QWidget *parent)
    : QuietLinkStyle(label, parent), symbol_(symbol)
{}

QSize SymbolLinkButton::sizeHint() const
{
    const QSize base = QuietLinkStyle::sizeHint();
    return {base.width() + int(std::ceil(kSymbolSide + kSymbolGap)), base.height()};
}

void SymbolLinkButton::paintEvent(QPaintEvent *)
{
    const ThemeColors c = Theme::current();
    const Look l = look();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, l.cornerRadius, l.cornerRadius);
    p.setBrush(isDown() ? QBrush(c.accentSoft) : QBrush(Qt::NoBrush));
    p.setPen(QPen(c.outline, 1));
    p.drawPath(path);

    const QFont font = labelFont();
    const QFontMetricsF fm(font);
    const double available = width() - 2 * l.horizontalPadding - kSymbolSide - kSymbolGap;
    // In a very narrow button the room left can be negative, so it stops at 0.
    const QString shown = fm.elidedText(label(), Qt::ElideRight, std::max(0.0, available));
    const double textWidth = fm.horizontalAdvance(shown);
    const double contentWidth = kSymbolSide + kSymbolGap + textWidth;
    const double start = (width() - contentWidth) / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Right to left, the block is mirrored: text first, then the gap, then the symbol at its right
    // end.
    const double symbolX = rtl ? start + textWidth + kSymbolGap : start;
    const double textX = rtl ? start : start + kSymbolSide + kSymbolGap;
    editorSymbols::paintSymbol(p, QRectF(symbolX, (height() - kSymbolSide) / 2, kSymbolSide, kSymbolSide), symbol_,
                               c.muted);
    p.setFont(font);
    p.setPen(c.muted);
    p.drawText(QRectF(textX, 0, textWidth + 1, height()), Qt::AlignCenter | Qt::TextSingleLine, shown);
    drawFocusRing(p, path);
}
