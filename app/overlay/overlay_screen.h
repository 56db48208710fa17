#pragma once

// The base of the screens the primary shield shows, one per overlay state, and of the
// quote screen of the other shields. Only OverlayView builds them; tests reach them through it.

#include "core/overlay_state.h"

#include <QString>
#include <QWidget>
#include <optional>

class AppData;
class QKeyEvent;
class QVBoxLayout;
class RotatingQuote;
class SessionController;
class StyledButton;

namespace platform {
class MotionSetting;
}

// What every screen shares: the engine, the store, the desktop's motion setting and a centred column whose spacing
// follows the overlay factor.
class OverlayScreen : public QWidget {
    Q_OBJECT
public:
    OverlayScreen(SessionController &controller, AppData &data, const platform::MotionSetting &motion, double spacing,
                  QWidget *parent);

    // The state's screen is shown afresh: typed text and other passing state start over.
    virtual void enter(const OverlayState &state);
    // The same state with another payload: passing state stays. The view refreshes after.
    virtual void setState(const OverlayState &state);
    // Reads the engine, the store and the texts again.
    virtual void refresh() {}
    // Keys that reached the shield without being taken by a field.
    virtual bool handleKey(QKeyEvent *event);
    // The way on from this screen, which stays within reach when the screen must scroll.
    virtual QWidget *mainAction() const { return nullptr; }
    // The screen's rotating quote, which gives up its spare room first on a short screen.
    RotatingQuote *columnQuote() const;
    // The column's gap at the overlay factor; on a screen too short for the column the
    // gaps give way after the quote (OverlayView), never below half of it.
    int columnSpacing() const;
    void setColumnSpacing(int spacing);

protected:
    bool event(QEvent *event) override;
    virtual void applyScale();
    double scale() const;

    // What the screens share in building and refreshing their pieces.
    static bool isReturnKey(const QKeyEvent *event);
    template <typename Button, typename... Options>
    static Button *shieldButton(const QString &label, QWidget *parent, Options... options)
    {
        auto *button = new Button(label, parent, options...);
        // Shield buttons never hold the keyboard: typing goes to the fields, Return to the screen.
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        return button;
    }
    static void setButtonLabel(StyledButton *button, const QString &label);
    static std::optional<QString> sessionIntent(const SessionController &controller);

    SessionController &controller_;
    AppData &data_;
    const platform::MotionSetting &motion_;
    QVBoxLayout *column_;
    double spacing_;
};
