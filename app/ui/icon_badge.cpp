#include "app/ui/icon_badge.h"

#include "app/ui/appearance.h"
#include "app/ui/theme.h"

#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>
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
    const int side = int(std::ceil(size_));
    return {side, side};
}

QIcon IconBadge::symbol(const QString &name)
{
    if (name.isEmpty())
        return {};
    // Sessions without a desktop of their own (a bare X server, offscreen tests) know
    // neither the icon folders nor a theme; the standard theme then serves.
    static const bool prepared = [] {
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
            const QString icons = data + QStringLiteral("/icons");
            if (!paths.contains(icons) && QFileInfo(icons).isDir())
                paths.append(icons);
        }
        QIcon::setThemeSearchPaths(paths);
        if (QIcon::themeName().isEmpty())
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        else if (QIcon::fallbackThemeName().isEmpty())
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    Q_UNUSED(prepared);
    if (!name.endsWith(QLatin1String("-symbolic"))) {
        const QIcon symbolic = QIcon::fromTheme(name + QLatin1String("-symbolic"));
        if (!symbolic.isNull())
            return symbolic;
    }
    return QIcon::fromTheme(name);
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
    const int px = std::max(1, int(std::lround(glyph * dpr)));
    QPixmap pm = icon_.pixmap(QSize(px, px));
    pm.setDevicePixelRatio(1.0);
    QImage tinted(pm.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter tp(&tinted);
        tp.drawPixmap(0, 0, pm);
        tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tp.fillRect(tinted.rect(), c.accent);
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(glyphRect, tinted);
}
