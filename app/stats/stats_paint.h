#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QLabel;
class QPainter;

// Small drawing and updating helpers shared by the statistics widgets.
namespace statsPaint {

// A rounded swatch of one project colour.
void swatch(QPainter &p, const QRectF &rect, const QColor &color, double radius);

// `base` shrunk (down to `minimumScale` of its size) until `text` fits `width` on one line.
QFont fitted(const QFont &base, const QString &text, double width, double minimumScale);

// Sets a label's text only when it differs, so an unchanged label neither relayouts nor
// repaints.
void setText(QLabel *label, const QString &text);

// A tooltip that shows outside text as it is, never as markup.
QString plainToolTip(const QString &text);

} // namespace statsPaint
