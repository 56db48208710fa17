/*
 * Provides the painting, font fitting and label helpers of the statistics widgets, none of which
 * keeps any state between calls.
 */
#include "app/stats/stats_paint.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

void statsPaint::swatch(QPainter &p, const QRectF &rect, const QColor &color, double radius)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    p.fillPath(path, color);
    p.restore();
}

QFont statsPaint::fitted(const QFont &base, const QString &text, double width, double minimumScale)
{
    const double natural = QFontMetricsF(base).horizontalAdvance(text);
    if (natural <= width || natural <= 0)
        return base;
    QFont f = base;
    const double size = base.pixelSize() > 0 ? base.pixelSize() : base.pointSizeF();
    // Text 100 wide at 20 pixels in a width of 80 gives a scale of 0.8 and 16 pixels. Below
    // minimumScale the shrinking stops, so the text may still be too wide and callers have to
    // shorten it. Pixel sizes are rounded down, as rounding up could overflow the width again.
    const double scale = std::max(minimumScale, width / natural);
    if (base.pixelSize() > 0)
        f.setPixelSize(std::max(1, int(std::floor(size * scale))));
    else
        f.setPointSizeF(size * scale);
    return f;
}

void statsPaint::setText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

QString statsPaint::plainToolTip(const QString &text)
{
    // The tag makes the tooltip rich text on purpose, so the escaped text shows literally.
    return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}
