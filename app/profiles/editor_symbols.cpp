/*
 * Paints a named symbol in a single colour, centred in a rectangle. paintSymbol() first looks for
 * an icon under the name and recolours it; only when there is none does drawGlyph() draw lines of
 * its own. The caller's painter keeps its pen and brush either way.
 */
#include "app/profiles/editor_symbols.h"

#include "app/ui/icon_badge.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace editorSymbols {

namespace {

// The stand-in drawings, in a unit square.
void drawGlyph(QPainter &p, const QRectF &r, const QString &name, const QColor &color)
{
    const double s = std::min(r.width(), r.height());
    // Points are given as fractions of this centred square: with a side of 20, at(0.5, 0.15) lies
    // 10 across and 3 down.
    const QRectF box(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
    QPen pen(color, std::max(1.5, s / 9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    auto at = [&box](double x, double y) {
        return QPointF(box.left() + x * box.width(), box.top() + y * box.height());
    };
    if (name == QLatin1String(plusSymbol)) {
        p.drawLine(at(0.5, 0.15), at(0.5, 0.85));
        p.drawLine(at(0.15, 0.5), at(0.85, 0.5));
    } else if (name == QLatin1String(crossSymbol)) {
        p.drawLine(at(0.2, 0.2), at(0.8, 0.8));
        p.drawLine(at(0.8, 0.2), at(0.2, 0.8));
    } else if (name == QLatin1String(trashSymbol)) {
        p.drawLine(at(0.15, 0.25), at(0.85, 0.25));
        p.drawLine(at(0.4, 0.12), at(0.6, 0.12));
        QPainterPath body;
        body.moveTo(at(0.25, 0.25));
        body.lineTo(at(0.3, 0.88));
        body.lineTo(at(0.7, 0.88));
        body.lineTo(at(0.75, 0.25));
        p.drawPath(body);
    } else {
        // The fallback for every name without a branch above, not just for the warning.
        QPainterPath triangle;
        triangle.moveTo(at(0.5, 0.1));
        triangle.lineTo(at(0.95, 0.88));
        triangle.lineTo(at(0.05, 0.88));
        triangle.closeSubpath();
        p.drawPath(triangle);
        p.drawLine(at(0.5, 0.38), at(0.5, 0.6));
        p.drawPoint(at(0.5, 0.74));
    }
}

} // namespace

void paintSymbol(QPainter &p, const QRectF &rect, const char *name, const QColor &color)
{
    const QIcon icon = IconBadge::symbol(QString::fromLatin1(name));
    if (icon.isNull()) {
        p.save();
        drawGlyph(p, rect, QString::fromLatin1(name), color);
        p.restore();
        return;
    }
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // Rounded up to whole units, so a fractional rectangle doesn't ask for an icon smaller than
    // itself.
    const QSize side(int(std::ceil(rect.width())), int(std::ceil(rect.height())));
    QPixmap pixmap = icon.pixmap(side, dpr);
    {
        // Symbolic icons are drawn in one colour: keep their shape, take ours.
        QPainter tint(&pixmap);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // The rectangle is in device pixels while the painter counts logical units; at ratio 2 it
        // reaches past the edge, which is clipped.
        tint.fillRect(pixmap.rect(), color);
    }
    // Device pixels divided by the ratio give the size on screen, so a high-resolution pixmap
    // isn't drawn too large.
    const QSizeF shown = QSizeF(pixmap.size()) / pixmap.devicePixelRatioF();
    p.drawPixmap(QRectF(rect.center().x() - shown.width() / 2, rect.center().y() - shown.height() / 2, shown.width(),
                        shown.height()),
                 pixmap, QRectF(pixmap.rect()));
}

} // namespace editorSymbols
