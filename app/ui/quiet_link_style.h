#pragma once

#include "app/ui/styled_button.h"

// Secondary actions: an outline, filled softly while pressed. On a page it is as tall as
// the page's other buttons; a shield's or a panel's link, alone under its call to action,
// is lower, by the overlay factor.
class QuietLinkStyle : public StyledButton {
    Q_OBJECT
public:
    enum class Height { page, compact };

    explicit QuietLinkStyle(const QString &label = {}, QWidget *parent = nullptr, Height height = Height::page);

protected:
    Look look() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    Height height_;
};
