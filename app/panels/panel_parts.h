#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QTime>

class QLabel;
class QPainter;
class QSize;
class QWidget;

namespace panelParts {

// Sets a label's text only when it differs, so a tick that changes nothing lays out and
// paints nothing.
void setText(QLabel *label, const QString &text);

// A square with a pencil across its corner: "write something".
void paintWriteMark(QPainter &p, const QRectF &box, const QColor &color);

// The look of a floating panel: the theme's background in a rounded shape with a hairline.
// Where the panel's window is cut to a shape (`cut`, in the painter's coordinates; empty for
// none), nothing blends its edge with what lies behind it: every pixel inside the cut is
// painted opaque and the hairline is the cut's own outermost pixels, so no half-transparent
// pixel is left to show black.
void paintPanelBackground(QPainter &p, const QRectF &rect, const QRegion &cut = {});
// The cut of the window `widget` lies in, in the widget's own coordinates; empty for none.
QRegion windowCut(const QWidget *widget);
// The rounded shape a floating panel of that size is cut to, in whole pixels.
QRegion panelCut(const QSize &size);

// One line of a box with a prompt at its leading end and a hint at its trailing end. The
// prompt is always whole where the line holds it: the hint gives way first, its type down to
// four fifths, then cut short with an ellipsis, then gone; only a line too narrow for the
// prompt alone cuts the prompt. `room` is the width for the two texts and the gap between them.
struct PromptAndHint {
    QString prompt;
    double promptWidth = 0;
    QString hint; // empty when it gave way entirely
    QFont hintFont;
    double hintWidth = 0;
};
PromptAndHint promptAndHint(const QString &prompt, const QFont &promptFont, const QString &hint, const QFont &hintFont,
                            double room, double gap);

// The wall-clock time of a moment in the system's time zone.
QTime wallTime(double instant);

// Text for a menu entry or button from outside or table text: '&' stays an ampersand.
QString literal(const QString &text);

} // namespace panelParts
