#include "app/panels/panel_parts.h"

#include "app/ui/app_fonts.h"
#include "app/ui/appearance.h"
#include "app/ui/theme.h"
#include "app/ui/theme_background.h"
#include "core/instant.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>
#include <QtMath>

MoveGrip::MoveGrip(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
    connect(&Appearance::shared(), &Appearance::themeChanged, this, qOverload<>(&QWidget::update));
}

QSize MoveGrip::sizeHint() const { return {18, 18}; }

void MoveGrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = Theme::current().muted;
    QPen pen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const QPointF c = QRectF(rect()).center();
    const double r = 7.0;
    const double head = 2.6;
    p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
    // Four arrow heads.
    const QPointF tips[] = {{c.x(), c.y() - r}, {c.x() + r, c.y()}, {c.x(), c.y() + r}, {c.x() - r, c.y()}};
    for (int i = 0; i < 4; ++i) {
        const double angle = qDegreesToRadians(-90.0 + 90.0 * i);
        const QPointF dir(std::cos(angle), std::sin(angle));
        const QPointF side(-dir.y(), dir.x());
        const QPointF t = tips[i];
        p.drawLine(t, t - dir * head + side * head);
        p.drawLine(t, t - dir * head - side * head);
    }
}

namespace panelParts {

void setText(QLabel *label, const QString &text)
{
    if (label && label->text() != text)
        label->setText(text);
}

void paintWriteMark(QPainter &p, const QRectF &box, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double w = box.width();
    QPen pen(color, std::max(1.2, w * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The square, open at its top-right corner where the pencil lies.
    QPainterPath square;
    const QRectF s(box.left(), box.top() + w * 0.18, w * 0.82, w * 0.82);
    square.moveTo(s.left() + s.width() * 0.55, s.top());
    square.lineTo(s.left() + s.width() * 0.18, s.top());
    square.quadTo(s.topLeft(), QPointF(s.left(), s.top() + s.height() * 0.18));
    square.lineTo(s.left(), s.bottom() - s.height() * 0.18);
    square.quadTo(s.bottomLeft(), QPointF(s.left() + s.width() * 0.18, s.bottom()));
    square.lineTo(s.right() - s.width() * 0.18, s.bottom());
    square.quadTo(s.bottomRight(), QPointF(s.right(), s.bottom() - s.height() * 0.18));
    square.lineTo(s.right(), s.top() + s.height() * 0.45);
    p.drawPath(square);
    // The pencil, from the centre to the top-right corner.
    p.drawLine(QPointF(box.left() + w * 0.42, box.top() + w * 0.58), QPointF(box.right(), box.top()));
    p.restore();
}

void paintPanelBackground(QPainter &p, const QRectF &rect)
{
    constexpr double radius = 20;
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.save();
    p.setClipPath(shape);
    ThemeBackground::paint(p, rect, Appearance::shared().theme());
    p.restore();
    p.setPen(QPen(Theme::current().line, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

QTime wallTime(double instant)
{
    return instant::toDateTime(instant).toTimeZone(QTimeZone::systemTimeZone()).time();
}

QString literal(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return out;
}

} // namespace panelParts

namespace {
constexpr double kWriteFont = 15;
constexpr double kWritePadding = 14;
constexpr double kWriteMinHeight = 46;
constexpr double kWriteRadius = 13;
constexpr double kWriteGap = 7;
} // namespace

WriteThoughtButton::WriteThoughtButton(const QString &label, QWidget *parent) : ClearTextButtonStyle(label, parent)
{
    setFont(AppFonts::font(AppFontFace::semiBold, kWriteFont));
    setCursor(Qt::PointingHandCursor);
}

QSize WriteThoughtButton::sizeHint() const
{
    const QFontMetricsF fm(font());
    const double w = kWritePadding * 2 + kWriteFont + kWriteGap + fm.horizontalAdvance(label());
    return {int(std::ceil(w)), int(std::max(kWriteMinHeight, fm.height()))};
}

StyledButton::Look WriteThoughtButton::look() const
{
    Look l;
    l.face = AppFontFace::semiBold;
    l.fontSize = kWriteFont;
    l.horizontalPadding = kWritePadding;
    l.minimumHeight = kWriteMinHeight;
    l.cornerRadius = kWriteRadius;
    l.singleLine = true;
    return l;
}

QPainterPath WriteThoughtButton::shape() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kWriteRadius, kWriteRadius);
    return path;
}

void WriteThoughtButton::paintLabel(QPainter &p)
{
    const ThemeColors c = Theme::current();
    p.setPen(Qt::NoPen);
    p.setBrush(c.accent);
    p.drawPath(shape());
    const QFontMetricsF fm(font());
    const double textWidth = std::min(fm.horizontalAdvance(label()),
                                      width() - kWritePadding * 2 - kWriteFont - kWriteGap);
    const double total = kWriteFont + kWriteGap + textWidth;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double start = (width() - total) / 2;
    const double markX = rtl ? start + textWidth + kWriteGap : start;
    const double textX = rtl ? start : start + kWriteFont + kWriteGap;
    panelParts::paintWriteMark(p, QRectF(markX, (height() - kWriteFont) / 2, kWriteFont, kWriteFont), c.onAccent);
    p.setFont(font());
    p.setPen(c.onAccent);
    p.drawText(QRectF(textX, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
               fm.elidedText(label(), Qt::ElideRight, textWidth));
}
