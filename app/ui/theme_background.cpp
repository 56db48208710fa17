#include "app/ui/theme_background.h"

#include "app/ui/appearance.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"

#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>

ThemeBackground::ThemeBackground(std::optional<ColorTheme> theme, QWidget *parent) : QWidget(parent), theme_(theme)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] {
        if (!theme_)
            update();
    });
}

void ThemeBackground::setTheme(std::optional<ColorTheme> theme)
{
    if (theme_ == theme)
        return;
    theme_ = theme;
    update();
}

ColorTheme ThemeBackground::effectiveTheme() const
{
    return theme_.value_or(Appearance::shared().theme());
}

double ThemeBackground::glowRadius(const QSizeF &size)
{
    return 0.75 * std::max(size.width(), size.height());
}

namespace {

// The glows are so soft that a small picture of them, scaled up smoothly, cannot be told
// from painting them at full size; full-size gradients cost more than everything else of a
// window's first frame, and again on every repaint under a changing label.
constexpr double kPictureSide = 160;
constexpr std::size_t kPicturesKept = 8;

void paintGlows(QPainter &p, const QRectF &rect, ColorTheme theme)
{
    const ThemeColors c = Theme::colors(theme);
    p.fillRect(rect, c.base);
    const double radius = ThemeBackground::glowRadius(rect.size());
    if (radius <= 0)
        return;
    const auto glow = [&](const QColor &color, double ux, double uy) {
        const QPointF centre(rect.left() + ux * rect.width(), rect.top() + uy * rect.height());
        QRadialGradient g(centre, radius);
        QColor clear = color;
        clear.setAlpha(0);
        g.setColorAt(0, color);
        g.setColorAt(1, clear);
        p.fillRect(rect, g);
    };
    glow(c.glowA, 0.92, 0.04);
    glow(c.glowB, 0.04, 1.0);
}

struct Picture {
    QSizeF size;
    ColorTheme theme = ColorTheme::dusk;
    QImage image;
};

// The background of one size and theme at most kPictureSide pixels on its longer side;
// the few sizes in use (the windows, the screens) stay ready.
const QImage &pictureOf(const QSizeF &size, ColorTheme theme)
{
    static std::array<Picture, kPicturesKept> kept;
    static std::size_t next = 0;
    for (const Picture &picture : kept)
        if (!picture.image.isNull() && picture.size == size && picture.theme == theme)
            return picture.image;
    const double scale = std::min(1.0, kPictureSide / std::max(size.width(), size.height()));
    const QSize pixels(std::max(1, int(std::ceil(size.width() * scale))),
                       std::max(1, int(std::ceil(size.height() * scale))));
    const bool opaque = Theme::colors(theme).base.alpha() == 255;
    QImage image(pixels, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.scale(pixels.width() / size.width(), pixels.height() / size.height());
        paintGlows(p, QRectF(QPointF(0, 0), size), theme);
    }
    Picture &slot = kept[next];
    next = (next + 1) % kept.size();
    slot = Picture{size, theme, std::move(image)};
    return slot.image;
}

} // namespace

void ThemeBackground::paint(QPainter &p, const QRectF &rect, ColorTheme theme)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const QImage &picture = pictureOf(rect.size(), theme);
    const bool smooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(rect, picture);
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void ThemeBackground::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(rect()), effectiveTheme());
}
