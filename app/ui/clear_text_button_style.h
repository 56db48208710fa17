#pragma once

#include "app/ui/styled_button.h"

// A button that is only its label; subclasses draw their own look in paintLabel().
// The whole button fades while pressed.
class ClearTextButtonStyle : public StyledButton {
    Q_OBJECT
public:
    explicit ClearTextButtonStyle(const QString &label = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    Look look() const override;
    void paintEvent(QPaintEvent *event) override;
    // By default: the text in the button's own font and text colour.
    virtual void paintLabel(QPainter &p);
    // The outline of the keyboard focus ring: the button's shape unless its look is rounder.
    virtual QPainterPath focusShape() const { return shape(); }
};
