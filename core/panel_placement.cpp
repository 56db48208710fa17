/*
 * Works out where a panel may stand and converts positions between text, the placement plane and
 * window-system coordinates. A stored position can be read with pointFromText, fitted to a screen
 * by origin and flipped by toScreenOrigin; fromScreenOrigin and pointText lead the other way. The
 * functions share no state, and a conversion and its reverse need the same size and primary
 * rectangle.
 */
#include "core/panel_placement.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Truncation toward zero into a signed 64-bit integer; values without such a form (not
// finite, or beyond the range) are pinned so that a key can always be written.
qint64 truncated(double value)
{
    // Casting a non-finite or out-of-range double to an integer is undefined behaviour, so such
    // values are dealt with before the cast. The upper test includes 2^63, which is one too large;
    // the lower one leaves out -2^63, which still fits.
    if (!std::isfinite(value))
        return 0;
    constexpr double limit = 9.2233720368547748e18; // 2^63
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::trunc(value));
}

double overlapArea(const QRectF &a, const QRectF &b)
{
    const double w = std::min(a.x() + a.width(), b.x() + b.width()) - std::max(a.x(), b.x());
    const double h = std::min(a.y() + a.height(), b.y() + b.height()) - std::max(a.y(), b.y());
    // Both sides must be positive: rectangles apart on both axes give, say, -10 and -5, whose
    // product would look like an area of 50.
    return w > 0 && h > 0 ? w * h : 0;
}

} // namespace

QString PanelPlacement::arrangementKey(const QList<QRectF> &screens)
{
    QStringList texts;
    texts.reserve(screens.size());
    for (const QRectF &raw : screens) {
        const QRectF r = raw.normalized();
        texts.append(QStringLiteral("%1,%2,%3,%4")
                         .arg(truncated(r.x()))
                         .arg(truncated(r.y()))
                         .arg(truncated(r.width()))
                         .arg(truncated(r.height())));
    }
    // Plain character order, not numbers and not the locale.
    std::sort(texts.begin(), texts.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    // Screens of 1920 by 1080 at (0, 0) and (-1920, 0) give "-1920,0,1920,1080;0,0,1920,1080" in
    // either listing order.
    return texts.join(QLatin1Char(';'));
}

std::optional<QPointF> PanelPlacement::origin(QPointF saved, QSizeF size, const QList<QRectF> &screens)
{
    if (screens.isEmpty())
        return std::nullopt;
    const QRectF panel(saved, size);
    int chosen = 0;
    double best = overlapArea(screens.first().normalized(), panel);
    for (int i = 1; i < screens.size(); ++i) {
        const double area = overlapArea(screens.at(i).normalized(), panel);
        // The strict comparison keeps the earlier screen on a tie.
        if (best < area) {
            best = area;
            chosen = i;
        }
    }
    // A panel that merely touches a screen's edge has zero overlap and counts as being on no
    // screen.
    if (!(best > 0))
        return std::nullopt;
    const QRectF s = screens.at(chosen).normalized();
    // On a screen from 0 to 1000, a panel 300 wide saved at 900 moves to 700, and one saved at -50
    // moves to 0. A panel 1200 wide lands at -200, since the upper bound wins: its right edge
    // stays on the screen.
    const double x = std::min(std::max(saved.x(), s.x()), s.x() + s.width() - size.width());
    // With y upward the upper bound keeps the panel's top edge on the screen, so a panel that is
    // too tall runs off at the bottom.
    const double y = std::min(std::max(saved.y(), s.y()), s.y() + s.height() - size.height());
    return QPointF(x, y);
}

QRectF PanelPlacement::clearOf(const QRectF &area, const QList<QRectF> &bars)
{
    // Each bar is measured against what the earlier bars left, so the middle that decides its edge
    // shifts as the area shrinks.
    QRectF left = area.normalized();
    for (const QRectF &raw : bars) {
        const QRectF bar = raw.normalized();
        if (!left.intersects(bar))
            continue;
        // y grows upward: the top edge is the larger y.
        const double top = left.y() + left.height();
        // In an area from 0 to 1080, a bar from 1050 to 1080 leaves a height of 1050, and one from
        // 0 to 40 leaves y 40 and height 1040. The clamps give zero height instead of a negative
        // one when a bar covers all that is left.
        if (bar.center().y() >= left.center().y())
            left.setHeight(std::max(0.0, bar.y() - left.y()));
        else
            left = QRectF(left.x(), std::min(bar.y() + bar.height(), top), left.width(),
                          std::max(0.0, top - bar.y() - bar.height()));
    }
    return left;
}

QString PanelPlacement::pointText(QPointF point)
{
    // The shortest text that still reads back as the same double, so storing a point does not
    // shift it.
    const auto shortest = [](double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); };
    return QStringLiteral("{%1, %2}").arg(shortest(point.x()), shortest(point.y()));
}

QPointF PanelPlacement::pointFromText(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*\\{\\s*([-+0-9.eE]+)\\s*,\\s*([-+0-9.eE]+)\\s*\\}\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return {};
    bool okX = false;
    bool okY = false;
    const double x = m.captured(1).toDouble(&okX);
    const double y = m.captured(2).toDouble(&okY);
    // The limit itself is allowed: 1000000 is kept, while 1000001 on either axis turns the whole
    // point into zero.
    if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y) || std::abs(x) > kFarthest || std::abs(y) > kFarthest)
        return {};
    return {x, y};
}

QRectF PanelPlacement::fromScreen(const QRectF &rect, const QRectF &primary)
{
    // The flip turns a top edge into a bottom edge, so the height is subtracted too: on a primary
    // screen 1080 high, a bar at y 0 with height 30 gets y 1050.
    const double bottom = primary.y() + primary.height();
    return QRectF(rect.x() - primary.x(), bottom - rect.y() - rect.height(), rect.width(), rect.height());
}

QPointF PanelPlacement::toScreenOrigin(QPointF origin, QSizeF size, const QRectF &primary)
{
    const double bottom = primary.y() + primary.height();
    // The y formula is its own inverse: with a bottom of 1080 and a height of 200, 50 becomes 830
    // and 830 becomes 50. Only the x shift changes sign between the two directions.
    return {origin.x() + primary.x(), bottom - origin.y() - size.height()};
}

QPointF PanelPlacement::fromScreenOrigin(QPointF topLeft, QSizeF size, const QRectF &primary)
{
    const double bottom = primary.y() + primary.height();
    return {topLeft.x() - primary.x(), bottom - topLeft.y() - size.height()};
}
