#pragma once

#include "core/warning_info.h"

#include <QAbstractButton>
#include <functional>

class Clock;
class QTimer;
class QVariantAnimation;

// The way back from the warning shield: a capsule whose fill grows over the warning's
// pause. It reads "One slow breath…" and stays disabled while it fills, then reads "Back
// to work" and takes a click. The state is worked out from the warning's times and the
// clock at every step (four a second), so a rebuilt button shows the elapsed share.
// It takes no keyboard focus: Return never presses it.
class PatientReturnButton : public QAbstractButton {
    Q_OBJECT
public:
    PatientReturnButton(const Clock &clock, std::function<void()> action, QWidget *parent, int stepMs = 250);

    // A new warning; the fill starts from its own start time.
    void setInfo(const WarningInfo &info);
    const WarningInfo &info() const { return info_; }

    // Reads the clock and updates the look; the step timer calls it.
    void step();
    double progress() const { return progress_; }
    bool isReady() const { return progress_ >= 1.0; }
    // The drawn share of the fill, which follows `progress` over one step.
    double shownProgress() const { return shown_; }
    QTimer *stepTimer() const { return stepTimer_; }

    static double progressAt(const WarningInfo &info, Instant now);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    double scale() const;
    void refreshAccessibleName();

    const Clock &clock_;
    WarningInfo info_;
    double progress_ = 0;
    double shown_ = 0;
    double shownOpacity_ = 0.35;
    QTimer *stepTimer_;
    QVariantAnimation *fill_;
};
