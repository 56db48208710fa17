#pragma once

#include "app/ui/styled_button.h"

class QGraphicsDropShadowEffect;
class QVariantAnimation;

// The one large call to action of a screen: accent gradient, bold text, soft glow.
class PrimaryPillStyle : public StyledButton {
    Q_OBJECT
public:
    explicit PrimaryPillStyle(const QString &label = {}, QWidget *parent = nullptr);

    // 0 when released, 1 when fully pressed; eases between the two.
    double pressProgress() const { return pressProgress_; }

protected:
    Look look() const override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void updateShadow();
    void animatePress(bool down);

    QGraphicsDropShadowEffect *shadow_ = nullptr;
    QVariantAnimation *pressAnimation_ = nullptr;
    double pressProgress_ = 0;
};
