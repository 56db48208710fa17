#pragma once

#include "app/ui/clear_text_button_style.h"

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
