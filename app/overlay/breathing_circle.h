#pragma once

#include <QWidget>

class QVariantAnimation;

namespace platform {
class MotionSetting;
}

// Two soft concentric discs that grow and shrink at a breathing pace (4 s each way) while
// shown, unless `motion` asks for less motion. Decorative only.
class BreathingCircle : public QWidget {
    Q_OBJECT
public:
    BreathingCircle(const platform::MotionSetting &motion, QWidget *parent);

    // Starts from rest again (a new warning).
    void restart();
    // The size of the discs against their full size: 0.72 at rest, up to 1.0.
    double expansion() const { return expansion_; }
    bool isBreathing() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    const platform::MotionSetting &motion_;
    QVariantAnimation *breath_;
    double expansion_ = 0.72;
};
