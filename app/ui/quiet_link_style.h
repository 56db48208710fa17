#pragma once

#include "app/ui/styled_button.h"

// Secondary actions: an outline, filled softly while pressed; its size grows with the
// overlay factor.
class QuietLinkStyle : public StyledButton {
    Q_OBJECT
public:
    explicit QuietLinkStyle(const QString &label = {}, QWidget *parent = nullptr);

protected:
    Look look() const override;
    void paintEvent(QPaintEvent *event) override;
};
