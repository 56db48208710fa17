/*
 * Paints a square tile with a glyph recoloured to the theme's accent. setSymbolName() looks the
 * icon up and keeps it, while painting tints it afresh, so a theme change needs only a repaint.
 */
#include "app/ui/icon_badge.h"

#include "app/ui/appearance.h"
#include "app/ui/symbols.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

IconBadge::IconBadge(const QString &symbolName, double size, QWidget *parent) : QWidget(parent), size_(size)
{
    setFixedSize(sizeHint());
    setSymbolName(symbolName);
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
}

void IconBadge::setSymbolName(const QString &name)
{
    symbolName_ = name;
    icon_ = symbol(name);
    update();
}

QSize IconBadge::sizeHint() const
{
    // Rounded up so a fractional size is not cut off: 30.5 gives a side of 31.
    const int side = int(std::ceil(size_));
    return {side, side};
}

QIcon IconBadge::symbol(const QString &name)
{
    return Symbols::icon(name);
}

void IconBadge::paintEvent(QPaintEvent *)
{
    const ThemeColors c = Theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(0, 0, size_, size_);
    QPainterPath path;
    path.addRoundedRect(tile, 0.3 * size_, 0.3 * size_);
    p.fillPath(path, c.accentSoft);

    const double glyph = 0.46 * size_;
    const QRectF glyphRect(tile.center().x() - glyph / 2, tile.center().y() - glyph / 2, glyph, glyph);
    if (icon_.isNull()) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.accent);
        p.drawEllipse(glyphRect.center(), glyph / 4, glyph / 4);
        return;
    }
    // Tint: keep the icon's shape, replace its colours with the accent.
    const qreal dpr = devicePixelRatioF();
    // Device pixels, at least one: a badge of 40 has a glyph of 18.4, which at ratio 2 asks for
    // 37.
    const int px = std::max(1, int(std::lround(glyph * dpr)));
    QPixmap pm = icon_.pixmap(QSize(px, px));
    pm.setDevicePixelRatio(1.0);
    QImage tinted(pm.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the image it draws on is itself drawn.
        QPainter tp(&tinted);
        tp.drawPixmap(0, 0, pm);
        // SourceIn scales the fill by the alpha already drawn, so soft edges stay soft.
        tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tp.fillRect(tinted.rect(), c.accent);
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(glyphRect, tinted);
}
