#pragma once

#include "app/overlay/overlay_screen.h"
#include "core/warning_info.h"

class BreathingCircle;
class IntentCard;
class OverlayLabel;
class PatientReturnButton;
class QuietLinkStyle;
class RotatingQuote;
class ThoughtField;

namespace platform {
class MotionSetting;
}

// After a blocked attempt: breathe, read why, remember the goal, park the thought, wait
// for the way back to open; or ask to end the session.
class WarningScreen : public OverlayScreen {
    Q_OBJECT
public:
    WarningScreen(SessionController &controller, AppData &data, const platform::MotionSetting &motion, QWidget *parent);

    void enter(const OverlayState &state) override;
    void setState(const OverlayState &state) override;
    void refresh() override;

    // The sentence naming what was blocked, with its direction marks.
    static QString sentence(const QString &target);

    BreathingCircle *circle() const { return circle_; }
    RotatingQuote *quote() const { return quote_; }
    OverlayLabel *sentenceLine() const { return sentence_; }
    IntentCard *card() const { return card_; }
    ThoughtField *thoughtField() const { return thought_; }
    PatientReturnButton *returnButton() const { return return_; }
    QuietLinkStyle *endLink() const { return endLink_; }
    QWidget *mainAction() const override;
    // The gap between the way back and End session, before the overlay factor.
    static constexpr double kActionSpacing = 6;

protected:
    void applyScale() override;

private:
    WarningInfo info_;
    BreathingCircle *circle_;
    RotatingQuote *quote_;
    OverlayLabel *sentence_;
    IntentCard *card_;
    ThoughtField *thought_;
    PatientReturnButton *return_;
    QuietLinkStyle *endLink_;
    QVBoxLayout *actions_ = nullptr;
};
