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
    // A scope: a ring with a centre dot and four ticks reaching in from the ring.
    const QColor accent = Theme::current().accent;
    const double side = std::min(square.width(), square.height());
    const QPointF c = square.center();
    const double w = std::max(1.0, side * 0.08);
    const double r = side / 2 - w;
    p.setPen(QPen(accent, w, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r * 0.72, r * 0.72);
    const double inner = r * 0.42;
    p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() - inner));
    p.drawLine(QPointF(c.x(), c.y() + inner), QPointF(c.x(), c.y() + r));
    p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() - inner, c.y()));
    p.drawLine(QPointF(c.x() + inner, c.y()), QPointF(c.x() + r, c.y()));
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(c, w * 0.9, w * 0.9);
    p.restore();
}

void AppMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const double side = std::min(width(), height());
    paint(p, QRectF((width() - side) / 2, (height() - side) / 2, side, side));
}
