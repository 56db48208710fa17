/*
 * Paints two centred lines on a raised tile and works out the size they need. `set` stores the
 * texts, and `sizeHint` and `paintEvent` both measure the same fonts at the current overlay scale,
 * so a font size or gap changed in one must be changed in the other.
 */
#include "app/overlay/summary_tile.h"

#include "app/overlay/paint_raised.h"
#include "app/ui/app_fonts.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/fitted_line_font.h"
#include "app/ui/overlay_scale.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>
#include <cmath>

namespace {

// Draws one line of text that must stay on one line: it shrinks down to `least` of its
// size to fit and is cut at its end when even that is too wide.
void drawFittedLine(QPainter &p, const QRectF &rect, const QString &text, AppFontFace face, double points, double least,
                    Qt::LayoutDirection direction)
{
    // The font is fitted first, because the cut must be measured with the size really drawn: 23
    // points with a `least` of 0.7 may shrink to 16.1 before any text is lost.
    const QFont font = fittedLineFont(text, rect.width(), face, points, least);
    const QFontMetricsF fm(font);
    const QString shown = fm.elidedText(text, Qt::ElideRight, rect.width());
    p.setFont(font);
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    p.drawText(rect, shown, option);
}

} // namespace

SummaryTile::SummaryTile(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
}

void SummaryTile::set(const QString &value, const QString &label)
{
    if (value == value_ && label == label_)
        return;
    // Only a changed character count asks for a new layout; going from "12" to "13" just repaints.
    const bool wider = value.size() != value_.size() || label.size() != label_.size();
    value_ = value;
    label_ = label;
    // Both texts are painted; assistive technology meets the tile as one element.
    setAccessibleName(value_ + AppStrings::current().listSeparator + label_);
    if (wider)
        updateGeometry();
    update();
}

double SummaryTile::scale() const
{
    return OverlayScale::of(this);
}

QSize SummaryTile::sizeHint() const
{
    const double s = scale();
    const QFontMetricsF valueMetrics(AppFonts::font(AppFontFace::semiBold, 23 * s));
    const QFontMetricsF labelMetrics(AppFonts::font(AppFontFace::regular, 15 * s));
    // The 20 is the margin of 10 on each side that `paintEvent` leaves, and it does not scale.
    const double width = std::max(valueMetrics.horizontalAdvance(value_), labelMetrics.horizontalAdvance(label_)) + 20;
    const double height = 40 * s + valueMetrics.height() + 6 * s + labelMetrics.height();
    return {int(std::ceil(width)), int(std::ceil(height))};
}

QSize SummaryTile::minimumSizeHint() const
{
    // The width may shrink to the bare margins since the lines can be cut, but the height must
    // hold both.
    return {20, sizeHint().height()};
}

bool SummaryTile::event(QEvent *event)
{
    if (OverlayScale::isChangeEvent(event))
        updateGeometry();
    return QWidget::event(event);
}

void SummaryTile::paintEvent(QPaintEvent *)
{
    const double s = scale();
    // This painter has to end before the next one opens, as a widget takes one active painter at a
    // time.
    paintRaised(this, 18 * s);
    const ThemeColors c = Theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double valueHeight = QFontMetricsF(AppFonts::font(AppFontFace::semiBold, 23 * s)).height();
    const double labelHeight = QFontMetricsF(AppFonts::font(AppFontFace::regular, 15 * s)).height();
    // At the minimum width of 20 nothing would remain for the text, so at least 1 is kept.
    const double inner = std::max(1.0, width() - 20.0);
    // Centres the two lines and their gap: at scale 1, heights of 30 and 20 in a tile of 96 give
    // (96 - 56) / 2 = 20.
    const double top = (height() - (valueHeight + 6 * s + labelHeight)) / 2;
    p.setPen(c.ink);
    drawFittedLine(p, QRectF(10, top, inner, valueHeight), value_, AppFontFace::semiBold, 23 * s, 0.7,
                   layoutDirection());
    p.setPen(c.muted);
    drawFittedLine(p, QRectF(10, top + valueHeight + 6 * s, inner, labelHeight), label_, AppFontFace::regular, 15 * s,
                   0.8, layoutDirection());
}
