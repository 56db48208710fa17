#pragma once

#include "core/overlay_state.h"

#include <QWidget>

class AppData;
class BackToWorkScreen;
class EmergencyExitScreen;
class FinishedScreen;
class LockedBreakScreen;
class OverlayScreen;
class QBoxLayout;
class QScrollArea;
class QKeyEvent;
class QWidget;
class SecondaryScreen;
class SessionController;
class WarningScreen;

namespace platform {
class MotionSetting;
}

// The whole content of one shield: the theme's background and, on the primary screen, the
// screen of the engine's overlay state in a centred column (at most 760 x scale wide,
// 40 x scale of padding); on the other screens a quote with the session's goal (900 and
// 48). Every screen is built once with the view; a change of state shows another one in
// place, and a change of payload within a state keeps what was typed. No text is ever
// squeezed: on a screen too short for the column the quote gives up its spare room first,
// and then the column scrolls with its way on kept in sight.
class OverlayView : public QWidget {
    Q_OBJECT
public:
    OverlayView(SessionController &controller, AppData &data, const platform::MotionSetting &motion, bool isPrimary,
                double scale, QWidget *parent = nullptr);

    bool isPrimary() const { return primary_; }
    double scale() const { return scale_; }

    // Brings the content in line with the engine; called before the shield first shows and
    // on every change while it is visible.
    void refresh();
    // While the shield is hidden: enters the screen of `likely` and lays the column out at
    // the view's size, so that coming up with a state of that kind changes only the texts
    // that differ. The next refresh still enters the engine's state afresh.
    void prepare(const OverlayState &likely);
    // A key the shield's fields did not take (Return on the screens that have a default).
    bool handleKey(QKeyEvent *event);

    // The primary screen's current content, none for `none` or on other screens.
    OverlayScreen *currentScreen() const { return current_; }
    WarningScreen *warningScreen() const { return warning_; }
    EmergencyExitScreen *emergencyExitScreen() const { return exit_; }
    LockedBreakScreen *lockedBreakScreen() const { return lockedBreak_; }
    BackToWorkScreen *backToWorkScreen() const { return backToWork_; }
    FinishedScreen *finishedScreen() const { return finished_; }
    SecondaryScreen *secondaryScreen() const { return secondary_; }
    QWidget *column() const { return holder_; }
    // The area the column scrolls in when the screen is too short for it.
    QScrollArea *scroller() const { return scroller_; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    OverlayScreen *screenFor(OverlayState::Kind kind) const;
    void refreshIfVisible();
    void placeColumn();

    SessionController &controller_;
    AppData &data_;
    const platform::MotionSetting &motion_;
    bool primary_;
    double scale_;
    QWidget *background_;
    QScrollArea *scroller_;
    QWidget *holder_;
    int padding_ = 0;
    // The screen last placed and whether it scrolled: a new screen, or one that just began
    // to scroll, shows the end of its column, where its way on is.
    QWidget *placedScreen_ = nullptr;
    bool placedScrolling_ = false;
    int maxWidth_ = 0;
    OverlayScreen *current_ = nullptr;
    OverlayState shown_;
    // The current screen was entered by `prepare`, not for the engine's state.
    bool provisional_ = false;
    WarningScreen *warning_ = nullptr;
    EmergencyExitScreen *exit_ = nullptr;
    LockedBreakScreen *lockedBreak_ = nullptr;
    BackToWorkScreen *backToWork_ = nullptr;
    FinishedScreen *finished_ = nullptr;
    SecondaryScreen *secondary_ = nullptr;
};
