#pragma once

#include "app/overlay/overlay_screen.h"
#include "core/instant.h"

class AppTextField;
class ClearTextButtonStyle;
class FieldBox;
class OverlayLabel;
class PrimaryPillStyle;
class QTimer;
class QVBoxLayout;
class RotatingQuote;

namespace platform {
class MotionSetting;
}

// The one road out of a session before its end: a written reason, a wait, and the offer
// to stay.
class EmergencyExitScreen : public OverlayScreen {
    Q_OBJECT
public:
    // `gateStepMs`: how often the end button looks at the clock.
    EmergencyExitScreen(SessionController &controller, AppData &data, const platform::MotionSetting &motion,
                        QWidget *parent, int gateStepMs = 1000);

    void enter(const OverlayState &state) override;
    void setState(const OverlayState &state) override;
    void refresh() override;
    // Opens or closes the end button for the current reason and time.
    void refreshGate();

    // What the closed end button says: the wait left, or that the reason is too short.
    QString exitHint(Instant now) const;
    bool isGateOpen() const { return gateOpen_; }

    OverlayLabel *title() const { return title_; }
    RotatingQuote *quote() const { return quote_; }
    AppTextField *reasonField() const { return field_; }
    PrimaryPillStyle *stayButton() const { return stay_; }
    ClearTextButtonStyle *endButton() const { return end_; }
    QTimer *gateTimer() const { return gateTimer_; }
    QWidget *mainAction() const override;

protected:
    void applyScale() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Instant waitUntil_ = 0;
    bool gateOpen_ = false;
    OverlayLabel *title_;
    RotatingQuote *quote_;
    QVBoxLayout *reasonBlock_;
    OverlayLabel *reasonLabel_;
    FieldBox *box_;
    AppTextField *field_;
    QVBoxLayout *buttons_;
    PrimaryPillStyle *stay_;
    ClearTextButtonStyle *end_;
    QTimer *gateTimer_;
};
