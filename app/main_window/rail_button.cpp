/*
 * Draws a tab as a symbol over a one-line title and keeps that title inside a fixed width.
 * titleScale() measures the label in the font for the current selection; paintLabel() and
 * titlePointSize() both take their size from it, so the reported size matches the drawn one.
 * Selection changes the fill, the colours, the font weight and where the focus ring is painted,
 * but not the size hint.
 */
#include "app/main_window/rail_button.h"

#include "app/ui/app_fonts.h"
#include "app/ui/focus_ring.h"
#include "app/ui/symbols.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr double kTitleSize = 13;
constexpr double kTitleMinimumScale = 0.7;
constexpr double kSymbolFrame = 24;
constexpr double kLabelSpacing = 4;
constexpr double kVerticalPadding = 10;
constexpr double kButtonRadius = 18;

QFont titleFont(bool selected, double points)
{
    return AppFonts::font(selected ? AppFontFace::semiBold : AppFontFace::regular, points);
}

} // namespace

RailButton::RailButton(MainTab tab, QWidget *parent) : ClearTextButtonStyle(QString(), parent), tab_(tab)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refreshTitle();
    AccessibleChoice::adopt(this);
}

void RailButton::setSelected(bool selected)
{
    // Setting the same state again returns here, so the accessibility notice goes out for real
    // changes only.
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
    AccessibleChoice::notifyChosenChanged(this);
}

void RailButton::refreshTitle()
{
    const QString title = mainTab::title(tab_);
    if (label() == title)
        return;
    setLabel(title);
    setAccessibleName(title);
    update();
}

// The room is 76 - 2 * 7 = 62. A title 80 wide gets 62 / 80 = 0.775; one 100 wide would need 0.62,
// is held at 0.7 and is elided in paintLabel().
double RailButton::titleScale() const
{
    // Just small enough to fit inside the side insets, never below 70 %; below that the
    // title is cut short.
    const double room = kWidth - 2 * kTitleInset;
    const double width = QFontMetricsF(titleFont(selected_, kTitleSize)).horizontalAdvance(label());
    if (width <= room)
        return 1.0;
    return std::max(kTitleMinimumScale, room / width);
}

double RailButton::titlePointSize() const
{
    return kTitleSize * titleScale();
}

QSize RailButton::sizeHint() const
{
    // Measured in the semi-bold face whatever the selection, so choosing a tab leaves the height
    // alone: 2 * 10 + 24 + 4 = 48 plus one title line, rounded up.
    const double line = QFontMetricsF(titleFont(true, kTitleSize)).height();
    return {int(kWidth), int(std::ceil(2 * kVerticalPadding + kSymbolFrame + kLabelSpacing + line))};
}

QPainterPath RailButton::shape() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kButtonRadius, kButtonRadius);
    return path;
}

void RailButton::paintLabel(QPainter &p)
{
    const ThemeColors c = Theme::current();
    const QRectF r(rect());
    if (selected_) {
        // The gradient starts at the top corner on the leading side, so it is mirrored in
        // right-to-left layouts.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QLinearGradient g(rtl ? r.topRight() : r.topLeft(), rtl ? r.bottomLeft() : r.bottomRight());
        g.setColorAt(0, c.accent);
        g.setColorAt(1, c.accent2);
        p.fillPath(shape(), g);
    }
    const QColor color = selected_ ? c.onAccent : c.ink;
    const QRectF symbolFrame(0, kVerticalPadding, r.width(), kSymbolFrame);
    Symbols::paint(p,
                   QRectF(symbolFrame.center().x() - kSymbolSize / 2, symbolFrame.center().y() - kSymbolSize / 2,
                          kSymbolSize, kSymbolSize),
                   mainTab::symbol(tab_), color);
    // Font sizes come in whole pixels: the title is drawn at full size and scaled, so it
    // shrinks smoothly to just the width it has.
    const QFont font = titleFont(selected_, kTitleSize);
    const double scale = titleScale();
    p.setFont(font);
    p.setPen(color);
    const QFontMetricsF fm(font);
    const double top = symbolFrame.bottom() + kLabelSpacing;
    p.save();
    // The origin moves to the title's centre before scaling, so a shrunken title stays centred
    // under the symbol.
    p.translate(r.center().x(), top + fm.height() / 2);
    p.scale(scale, scale);
    // The painter's scale shrinks this width again, so it is divided by the scale first: at 0.7
    // the 62 of room become about 88.6 units, and longer text is elided there.
    const double width = (r.width() - 2 * kTitleInset) / scale;
    p.drawText(QRectF(-width / 2, -fm.height() / 2, width, fm.height()), Qt::AlignCenter | Qt::TextSingleLine,
               fm.elidedText(label(), Qt::ElideRight, width));
    p.restore();
    if (selected_ && showsFocusRing())
        focusRing::drawInside(p, r, kButtonRadius, c.onAccent);
}

QPainterPath RailButton::focusShape() const
{
    // The selected tab carries its ring on its fill (paintLabel).
    return selected_ ? QPainterPath() : shape();
}
