#pragma once

#include "app/main_window/main_tab.h"
#include "app/ui/choice_accessible.h"
#include "app/ui/clear_text_button_style.h"

// One button of the rail: the tab's symbol over its title; the selected one on the accent
// gradient. The title stays on one line inside kTitleInset at either side, shrinking to 70 %
// before it is cut short.
class RailButton : public ClearTextButtonStyle, public AccessibleChoice {
    Q_OBJECT
public:
    explicit RailButton(MainTab tab, QWidget *parent = nullptr);

    MainTab tab() const { return tab_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    QString choiceTitle() const override { return label(); }
    bool isChosen() const override { return selected_; }
    // Title from the current language; repaints only when it differs.
    void refreshTitle();
    // The point size the title is drawn at to fit the 76 width, and its share of the full size.
    double titlePointSize() const;
    double titleScale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The title never wraps, so the height is fixed.
    bool hasHeightForWidth() const override { return false; }
    QPainterPath shape() const override;

    static constexpr double kWidth = 76;
    // The symbol's side in device-independent pixels.
    static constexpr double kSymbolSize = 19;
    // The least room between the title and the button's sides.
    static constexpr double kTitleInset = 7;

protected:
    void paintLabel(QPainter &p) override;
    QPainterPath focusShape() const override;

private:
    MainTab tab_;
    bool selected_ = false;
};
