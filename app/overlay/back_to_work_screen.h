#pragma once

#include "app/overlay/overlay_screen.h"

class IntentCard;
class PrimaryPillStyle;
class RotatingQuote;

namespace platform {
class MotionSetting;
}

// A work round begins after a free break: a quote, the goal with the round's time and
// one button (also Return) to start.
class BackToWorkScreen : public OverlayScreen {
    Q_OBJECT
public:
    BackToWorkScreen(SessionController &controller, AppData &data, const platform::MotionSetting &motion,
                     QWidget *parent);
    void refresh() override;
    bool handleKey(QKeyEvent *event) override;

    RotatingQuote *quote() const { return quote_; }
    IntentCard *card() const { return card_; }
    PrimaryPillStyle *startButton() const { return start_; }
    QWidget *mainAction() const override;

private:
    RotatingQuote *quote_;
    IntentCard *card_;
    PrimaryPillStyle *start_;
};
