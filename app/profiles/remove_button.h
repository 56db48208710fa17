#pragma once

#include "app/ui/clear_text_button_style.h"

// The round badge with a cross that removes an item from one of the editor's lists. The
// row sets its accessible name ("Remove ...").
class RemoveButton : public ClearTextButtonStyle {
    Q_OBJECT
public:
    explicit RemoveButton(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {36, 36}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return false; }
    QPainterPath shape() const override;

protected:
    void paintLabel(QPainter &p) override;
};
