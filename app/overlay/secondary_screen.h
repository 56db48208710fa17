#pragma once

#include "app/overlay/overlay_screen.h"
#include "core/quote_category.h"

class OverlayLabel;
class RotatingQuote;

namespace platform {
class MotionSetting;
}

// Every shield but the primary one: a quote of the state's set over the session's goal.
class SecondaryScreen : public OverlayScreen {
    Q_OBJECT
public:
    SecondaryScreen(SessionController &controller, AppData &data, const platform::MotionSetting &motion,
                    QWidget *parent);
    void refresh() override;

    static QuoteCategory categoryFor(OverlayState::Kind kind);

    RotatingQuote *quote() const { return quote_; }
    OverlayLabel *goal() const { return goal_; }

private:
    RotatingQuote *quote_;
    OverlayLabel *goal_;
};
