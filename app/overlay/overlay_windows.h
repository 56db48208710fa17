#pragma once

#include "core/overlay_state.h"
#include "core/warning_info.h"
#include "platform/shield_policy.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class AppData;
class QPropertyAnimation;
class SessionController;

namespace platform {
class MotionSetting;
class PanelWindows;
} // namespace platform
class ShieldWindow;

// The shields: one window per screen while the engine's overlay state is anything but
// `none`. The primary screen's shield shows the state's screen and holds the keyboard;
// the others show a quote. A change between two shown states only changes their content;
// windows are built when the shields go up and when the screens change. A spare set for
// the present screens is built while nothing shows, so putting the shields up only maps
// windows that are ready.
class OverlayWindows : public QObject {
    Q_OBJECT
public:
    struct Screen {
        QRect frame;
        bool primary = false;
        bool operator==(const Screen &) const = default;
    };

    // What the shields need of the desktop; tests put their own in.
    struct Options {
        int fadeInMs = 450;
        int fadeOutMs = 250;
        // Re-activation checks after the shields go up.
        QList<int> checkDelaysMs{150, 400, 800};
        // While the keyboard is not held: how soon to try again; once held: how often to
        // take it again, since a popup or another client may have released it.
        int grabRetryMs = 100;
        int grabKeepMs = 1000;
        // Empty for the real desktop.
        std::function<QList<Screen>()> screens;
        // Whether window opacity shows (a compositor runs); without, fades end at once.
        std::function<bool()> fadesShow;
        std::function<bool()> isActive;
        // Takes (true) or gives back (false) the keyboard for a shield; false when it failed.
        std::function<bool(QWidget *, bool)> grabKeyboard;
        // Brings a shield forward and gives it the keyboard focus.
        std::function<void(QWidget *)> activate;
        // Runs `action` after `ms`, unless `context` is gone by then.
        std::function<void(int ms, QObject *context, std::function<void()> action)> schedule;
        // Whether to build the next set ahead of time.
        bool buildAhead = true;
        // How the shields stand toward the compositor (see ShieldWindow).
        platform::ShieldPolicy shieldPolicy = platform::ShieldPolicy::bypass;
        // Whether the first set is built at the first turn of the event loop; without, it
        // waits for `prepare`.
        bool prepareWhenMade = true;
    };

    // `motion` is the desktop's setting: fades and the screens' motion follow it.
    OverlayWindows(SessionController &controller, AppData &data, const platform::MotionSetting &motion,
                   QObject *parent = nullptr);
    OverlayWindows(SessionController &controller, AppData &data, const platform::MotionSetting &motion, Options options,
                   QObject *parent = nullptr);
    ~OverlayWindows() override;

    // `none` takes the shields down; any other state puts them up unless they are up.
    void update(const OverlayState &state);
    bool isShowing() const { return !windows_.isEmpty(); }
    const QList<QPointer<QWidget>> &windows() const { return windows_; }
    QWidget *primaryShield() const { return primary_; }
    const QList<QRect> &shownScreenFrames() const { return shownFrames_; }
    // Windows taken down but not yet gone (fading out).
    int leavingCount() const;
    bool isHoldingKeyboard() const { return holding_; }
    // Retries the keyboard until it holds, then takes it again now and then.
    QTimer *keyboardTimer() { return &grabTimer_; }

    // A question of the program's own that stands above the shields (the one at quit): while
    // it is shown the shields neither take the keyboard from it nor come forward over it;
    // once it is gone (or set to null) they take the keyboard again.
    void setQuestion(QWidget *question);

    // The reason typed so far on the end-session screen while it is shown; empty otherwise.
    QString typedExitReason() const;

    // A screen was added, removed, moved or resized: a new set when the frames differ.
    void rebuildIfVisible();
    // Builds the spare set now if there is none for the present screens.
    void prepare();

private:
    void show();
    void hide();
    QList<Screen> currentScreens() const;
    QList<QPointer<QWidget>> buildSet(const QList<Screen> &screens);
    void holdKeyboard();
    void releaseKeyboard();
    bool questionShown() const;
    // Whether the shields fade in and out now: a compositor draws it and the desktop wants it.
    bool fadesNow() const;
    void dispose(QWidget *window);
    void watchScreen(QScreen *screen);
    void schedulePrepare();

    SessionController &controller_;
    AppData &data_;
    const platform::MotionSetting &motion_;
    // The window system's side of the shields: whether a compositor draws their fades, and
    // sending their maps at once. Made before the options, whose defaults ask it.
    std::unique_ptr<platform::PanelWindows> windowSystem_;
    Options options_;
    QList<QPointer<QWidget>> windows_;
    QPointer<QWidget> primary_;
    QList<QRect> shownFrames_;
    QList<QPointer<QWidget>> leaving_;
    QList<QPointer<QWidget>> spare_;
    QList<Screen> spareScreens_;
    WarningInfo lastWarning_;
    QTimer grabTimer_;
    QTimer prepareTimer_;
    bool holding_ = false;
    QPointer<QWidget> question_;
};
