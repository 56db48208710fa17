#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QTime>

class QLabel;
class QPainter;

namespace panelParts {

// Sets a label's text only when it differs, so a tick that changes nothing lays out and
// paints nothing.
void setText(QLabel *label, const QString &text);

// A square with a pencil across its corner: "write something".
void paintWriteMark(QPainter &p, const QRectF &box, const QColor &color);

// The look of a floating panel: the theme's background in a rounded shape with a hairline.
void paintPanelBackground(QPainter &p, const QRectF &rect);

// The wall-clock time of a moment in the system's time zone.
QTime wallTime(double instant);

// Text for a menu entry or button from outside or table text: '&' stays an ampersand.
QString literal(const QString &text);

} // namespace panelParts
