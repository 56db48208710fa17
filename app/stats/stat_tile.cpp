/*
 * Paints a value over a caption on a card, with font sizes agreed among the tiles of a row.
 * Nothing about the agreed size is stored: each paint measures the texts and widths of all tiles
 * in row_ again. A changed text therefore has to repaint the whole row, which updateRow does for
 * both setters and for shareSizesWith.
 */
#include "app/stats/stat_tile.h"

#include "app/stats/stats_paint.h"
#include "app/ui/app_fonts.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr double kVertical = 18;
constexpr double kTileInset = 12;
constexpr double kSpacing = 6;

QFont valueFont()
{
    return AppFonts::font(AppFontFace::semiBold, 22);
}
QFont labelFont()
{
    return AppFonts::font(AppFontFace::regular, 14);
}

} // namespace

StatTile::StatTile(const QString &value, const QString &label, QWidget *parent)
    : CardSurface(22, parent), value_(value), label_(label)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StatTile::setValue(const QString &value)
{
    if (value_ == value)
        return;
    value_ = value;
    updateRow();
}

void StatTile::setLabel(const QString &label)
{
    if (label_ == label)
        return;
    label_ = label;
    updateRow();
}

// The list holds plain pointers that this tile does not own and reads at each paint, so the tiles
// in it must live as long as it is in use.
void StatTile::shareSizesWith(const QList<StatTile *> &row)
{
    row_ = row;
    updateRow();
}

void StatTile::updateRow()
{
    // A longer text in one tile may shrink the others.
    update();
    for (StatTile *tile : std::as_const(row_))
        if (tile != this)
            tile->update();
}

// Fits the chosen text of each tile to that tile's own width and keeps the smallest result. The
// member pointer selects value_ or label_, so one loop serves both. With an empty row_ the tile's
// own fit stands.
QFont StatTile::sharedFont(const QFont &base, QString StatTile::*text, double minimumScale) const
{
    QFont smallest = statsPaint::fitted(base, this->*text, std::max(0.0, width() - 2 * kTileInset), minimumScale);
    for (const StatTile *tile : row_) {
        const QFont f =
            statsPaint::fitted(base, tile->*text, std::max(0.0, tile->width() - 2 * kTileInset), minimumScale);
        if (f.pixelSize() < smallest.pixelSize())
            smallest = f;
    }
    return smallest;
}

QFont StatTile::shownValueFont() const
{
    return sharedFont(valueFont(), &StatTile::value_, 0.7);
}

QFont StatTile::shownLabelFont() const
{
    return sharedFont(labelFont(), &StatTile::label_, 0.8);
}

QSize StatTile::sizeHint() const
{
    // Measured with the unshrunk fonts, so the height stays the same when the row shrinks its
    // texts.
    const QFontMetricsF v(valueFont());
    const QFontMetricsF l(labelFont());
    const double width = std::max(v.horizontalAdvance(value_), l.horizontalAdvance(label_)) + 2 * kTileInset;
    return QSize(int(std::ceil(width)), int(std::ceil(2 * kVertical + v.height() + kSpacing + l.height())));
}

QSize StatTile::minimumSizeHint() const
{
    return QSize(int(4 * kTileInset), sizeHint().height());
}

void StatTile::paintEvent(QPaintEvent *event)
{
    CardSurface::paintEvent(event);
    const ThemeColors c = Theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double width = std::max(0.0, double(this->width()) - 2 * kTileInset);
    const QFontMetricsF baseValue(valueFont());
    const QFontMetricsF baseLabel(labelFont());
    // The lines are placed by the heights of the unshrunk fonts, so a smaller text stays centred
    // in the same band and the two lines do not move.
    const double top = (height() - (baseValue.height() + kSpacing + baseLabel.height())) / 2;

    const auto drawLine = [&](const QString &text, const QFont &f, const QColor &color, double y, double lineHeight) {
        const QFontMetricsF fm(f);
        p.setFont(f);
        p.setPen(color);
        const QRectF line(kTileInset, y, width, lineHeight);
        p.drawText(line, Qt::AlignCenter, fm.elidedText(text, Qt::ElideRight, width));
    };
    drawLine(value_, shownValueFont(), c.ink, top, baseValue.height());
    drawLine(label_, shownLabelFont(), c.muted, top + baseValue.height() + kSpacing, baseLabel.height());
}
