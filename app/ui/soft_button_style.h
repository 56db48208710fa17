#pragma once

#include "app/ui/styled_button.h"

// Ordinary buttons of the main window and panels.
class SoftButtonStyle : public StyledButton {
    Q_OBJECT
public:
    explicit SoftButtonStyle(const QString &label = {}, QWidget *parent = nullptr);

protected:
    Look look() const override;
    void paintEvent(QPaintEvent *event) override;
};
