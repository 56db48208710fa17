#pragma once

#include "app/ui/focus_ring.h"
#include "app/ui/styled_button.h"

class QGraphicsDropShadowEffect;
class QVariantAnimation;

// The one large call to action of a screen: accent gradient, bold text, soft glow. The
// keyboard's focus shows as a ring inside the edge in the label's colour.
class PrimaryPillStyle : public StyledButton {
    Q_OBJECT
public:
    explicit PrimaryPillStyle(const QString &label = {}, QWidget *parent = nullptr);

    // 0 when released, 1 when fully pressed; eases between the two.
    double pressProgress() const { return pressProgress_; }

    // Paints the pill without its label, with what the label lies on only: the shape its
    // glow is made from. `p` is set up as for the widget itself.
    void paintSilhouette(QPainter &p) const;

    static constexpr double kFocusRingInset = focusRing::kInset;
    static constexpr double kFocusRingWidth = focusRing::kWidth;

protected:
    Look look() const override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void updateShadow();
    void animatePress(bool down);
    // The pill's fill, with the label when `withLabel`.
    void paintPill(QPainter &p, bool withLabel) const;

    QGraphicsDropShadowEffect *shadow_ = nullptr;
    QVariantAnimation *pressAnimation_ = nullptr;
    double pressProgress_ = 0;
};
