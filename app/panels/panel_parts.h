#pragma once

#include "app/ui/clear_text_button_style.h"

#include <QLabel>
#include <QTime>
#include <QWidget>

class QPainter;

// The four-way arrow at the leading end of a movable panel: it shows that the panel can
// be dragged and lets every press through to the panel beneath it.
class MoveGrip : public QWidget {
    Q_OBJECT
public:
    explicit MoveGrip(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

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

// The accent-filled "write a thought" button of the floating timer: the write mark and
// the title, at least 46 high, the whole rounded shape clickable.
class WriteThoughtButton : public ClearTextButtonStyle {
    Q_OBJECT
public:
    explicit WriteThoughtButton(const QString &label = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QPainterPath shape() const override;

protected:
    // One line at least 46 high: the plain-text style would size it by its wrapped text.
    Look look() const override;
    void paintLabel(QPainter &p) override;
};
