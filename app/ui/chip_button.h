#pragma once

#include "app/ui/choice_accessible.h"
#include "app/ui/clear_text_button_style.h"

#include <functional>

// A capsule-shaped choice: filled with ink when selected, outlined when not. Its user
// decides the selection; a click only runs the action.
class ChipButton : public ClearTextButtonStyle, public AccessibleChoice {
    Q_OBJECT
public:
    ChipButton(const QString &title, bool isSelected, std::function<void()> action = {}, QWidget *parent = nullptr);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    QString choiceTitle() const override { return label(); }
    bool isChosen() const override { return selected_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The capsule: it takes the clicks and carries the fill.
    QPainterPath shape() const override;

protected:
    Look look() const override;
    void paintLabel(QPainter &p) override;
    QPainterPath focusShape() const override;

private:
    bool selected_;
};
