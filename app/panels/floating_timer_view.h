#pragma once

#include "core/instant.h"

#include <QWidget>
#include <functional>

class AnalogClock;
class MoveGrip;
class SessionController;
class SoftButtonStyle;
class ThemedLabel;
class WriteThoughtButton;

// The strip inside the floating timer: the grip, a small clock whose arc shows the share of
// the plan still ahead, the time of day and the time left, and two buttons: write a
// thought and end the session. Presses anywhere but the buttons fall through to the panel.
class FloatingTimerView : public QWidget {
    Q_OBJECT
public:
    FloatingTimerView(SessionController &controller, std::function<void()> onPark, QWidget *parent = nullptr);

    // Works out every text and the arc for the moment `now`; changes only what differs.
    void refresh(Instant now);
    // The time-left line for a moment: the whole session's time left during work, the
    // break's time left during any break, empty without a session.
    QString remainingText(Instant now) const;

    AnalogClock *clock() const { return clock_; }
    ThemedLabel *timeLine() const { return time_; }
    ThemedLabel *remainingLine() const { return remaining_; }
    WriteThoughtButton *writeButton() const { return write_; }
    SoftButtonStyle *endButton() const { return end_; }

    static constexpr int kWidth = 580;
    static constexpr int kHeight = 86;
    // The time-left line's size before it shrinks to fit.
    static constexpr double kRemainingPoints = 15;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyLanguage();
    void layOut();

    SessionController &controller_;
    std::function<void()> onPark_;
    MoveGrip *grip_ = nullptr;
    AnalogClock *clock_ = nullptr;
    ThemedLabel *time_ = nullptr;
    ThemedLabel *remaining_ = nullptr;
    WriteThoughtButton *write_ = nullptr;
    SoftButtonStyle *end_ = nullptr;
    Instant shownAt_ = 0;
};
