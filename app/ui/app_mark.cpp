#include "app/ui/app_mark.h"

#include "app/ui/appearance.h"
#include "app/ui/theme.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <cmath>

AppMark::AppMark(double size, QWidget *parent) : QWidget(parent), size_(size)
{
    setFixedSize(sizeHint());
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
}

QSize AppMark::sizeHint() const
{
    const int side = int(std::ceil(size_));
    return {side, side};
}

const QImage &AppMark::image()
{
    // Read only when it is there, and as what it is: asked for a missing file of no named
    // format, the toolkit loads every image format it has in search of a reader.
    static const QImage picture = [] {
        const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/AppMark.png");
        return QFileInfo::exists(path) ? QImage(path, "PNG") : QImage();
    }();
    return picture;
}

void AppMark::paint(QPainter &p, const QRectF &square)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!image().isNull()) {
        p.drawImage(square, image());
        p.restore();
        return;
    }
    p.restore();
    paintSymbol(p, square, Theme::current().accent);
}

void AppMark::paintSymbol(QPainter &p, const QRectF &square, const QColor &colour, const QColor &outline)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A scope: a ring with a centre dot and four ticks reaching in from the ring.
    const double side = std::min(square.width(), square.height());
    const QPointF c = square.center();
    const double w = std::max(1.0, side * 0.08);
    const double around = outline.isValid() ? std::max(1.0, side * 0.05) : 0;
    const double r = side / 2 - w - around;
    const double inner = r * 0.42;
    const auto strokes = [&](const QColor &ink, double grow) {
        p.setPen(QPen(ink, w + 2 * grow, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, r * 0.72, r * 0.72);
        p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() - inner));
        p.drawLine(QPointF(c.x(), c.y() + inner), QPointF(c.x(), c.y() + r));
        p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() - inner, c.y()));
        p.drawLine(QPointF(c.x() + inner, c.y()), QPointF(c.x() + r, c.y()));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(c, w * 0.9 + grow, w * 0.9 + grow);
    };
    if (around > 0)
        strokes(outline, around);
    strokes(colour, 0);
    p.restore();
}

std::pair<QColor, QColor> AppMark::standOutColours(const QColor &accent)
{
    // Relative luminance as the accessibility guidelines define it.
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    // A white outline stands out 3:1 from every background up to a luminance of 0.3, a black
    // one from every background from 0.1. The colour takes the rest, with room to spare, for
    // a thin outline drawn small blends into what it surrounds: a dark one with a luminance
    // of at most 0.033 stands out from every background from 0.2, a light one of at least 0.7
    // from every background up to 0.2.
    const bool dark = luminance(accent) < 0.179;
    const QColor outline = dark ? QColor(Qt::white) : QColor(Qt::black);
    QColor colour = accent.toHsl();
    for (int step = 0; step < 100 && (dark ? luminance(colour) > 0.033 : luminance(colour) < 0.7); ++step) {
        const double l = colour.lightnessF();
        colour.setHslF(colour.hslHueF(), colour.hslSaturationF(),
                       float(dark ? std::max(0.0, l - 0.01) : std::min(1.0, l + 0.01)));
    }
    return {colour.toRgb(), outline};
}

void AppMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const double side = std::min(width(), height());
    paint(p, QRectF((width() - side) / 2, (height() - side) / 2, side, side));
}
