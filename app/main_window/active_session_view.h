#pragma once

#include <QWidget>

class AppData;
class CardSurface;
class QuietLinkStyle;
class SessionController;
class RotatingQuote;
class ThemedLabel;

namespace platform {
class MotionSetting;
}

// The start tab's page while a session runs: a quote that suits the segment, a card with
// the segment, the goal and the time left, how often the user came back to work, and a
// quiet button that opens the emergency exit. It keeps no state of its own and updates
// its widgets in place on every change of the session, its status or the appearance.
class ActiveSessionView : public QWidget {
    Q_OBJECT
public:
    ActiveSessionView(SessionController &controller, AppData &data, const platform::MotionSetting &motion,
                      QWidget *parent = nullptr);

    // Seconds a quote stands before the next one is drawn.
    static constexpr double kQuoteRotation = 60;

    RotatingQuote *quote() const { return quote_; }
    CardSurface *card() const { return card_; }
    ThemedLabel *segmentLabel() const { return segment_; }
    ThemedLabel *goalLabel() const { return goal_; }
    ThemedLabel *timeLabel() const { return time_; }
    ThemedLabel *returnsLabel() const { return returns_; }
    QuietLinkStyle *endButton() const { return endButton_; }

    // Brings every widget up to date with the engine and the appearance.
    void refresh();

private:
    SessionController &controller_;
    AppData &data_;
    RotatingQuote *quote_;
    QWidget *quoteRow_;
    CardSurface *card_;
    ThemedLabel *segment_;
    ThemedLabel *goal_;
    ThemedLabel *time_;
    ThemedLabel *returns_;
    QuietLinkStyle *endButton_;
};
