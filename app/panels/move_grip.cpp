/*
 * Draws a small four-way arrow in the theme's muted colour: two crossing lines, then a pair of
 * short strokes at each of the four ends. It has a fixed size and repaints when the theme changes.
 */
#include "app/panels/move_grip.h"

#include "app/ui/appearance.h"
#include "app/ui/theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

MoveGrip::MoveGrip(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
    connect(&Appearance::shared(), &Appearance::themeChanged, this, qOverload<>(&QWidget::update));
}

QSize MoveGrip::sizeHint() const
{
    return {18, 18};
}

void MoveGrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = Theme::current().muted;
    QPen pen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const QPointF c = QRectF(rect()).center();
    // In the 18 by 18 box the centre is (9, 9), so the tips lie 2 from the edge, which leaves room
    // for the round pen ends.
    const double r = 7.0;
    const double head = 2.6;
    p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
    // Four arrow heads.
    const QPointF tips[] = {{c.x(), c.y() - r}, {c.x() + r, c.y()}, {c.x(), c.y() + r}, {c.x() - r, c.y()}};
    for (int i = 0; i < 4; ++i) {
        // The angles run up, right, down, left, because y grows downward here; tips must keep that
        // order. For i = 1 the tip is (16, 9), and its strokes end at (13.4, 11.6) and (13.4,
        // 6.4).
        const double angle = qDegreesToRadians(-90.0 + 90.0 * i);
        const QPointF dir(std::cos(angle), std::sin(angle));
        const QPointF side(-dir.y(), dir.x());
        const QPointF t = tips[i];
        p.drawLine(t, t - dir * head + side * head);
        p.drawLine(t, t - dir * head - side * head);
    }
}
