/*
 * Paints over the widget's whole rectangle with a painter of its own, which ends when the function
 * returns.
 */
#include "app/overlay/paint_raised.h"

#include "app/ui/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

void paintRaised(QWidget *widget, double radius)
{
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(widget->rect()), radius, radius);
    p.fillPath(path, Theme::current().raised);
}
