#include "app/ui/theme_background.h"

#include "app/ui/appearance.h"
#include "app/ui/theme.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>

ThemeBackground::ThemeBackground(std::optional<ColorTheme> theme, QWidget *parent)
    : QWidget(parent), theme_(theme)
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

ColorTheme ThemeBackground::effectiveTheme() const { return theme_.value_or(Appearance::shared().theme()); }

double ThemeBackground::glowRadius(const QSizeF &size) { return 0.75 * std::max(size.width(), size.height()); }

void ThemeBackground::paint(QPainter &p, const QRectF &rect, ColorTheme theme)
{
    const ThemeColors c = Theme::colors(theme);
    p.fillRect(rect, c.base);
    const double radius = glowRadius(rect.size());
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

void ThemeBackground::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(rect()), effectiveTheme());
}
