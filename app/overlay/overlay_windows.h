#pragma once

#include "core/overlay_state.h"

#include <QList>
#include <QObject>
#include <QPointer>

class AppData;
class SessionController;
#include <QWidget>

// The shields: one frameless window per screen, above everything, holding the keyboard
// while a shield state is up. The primary screen's shield carries the controls of the
// engine's current state; the other screens are covered only.
class OverlayWindows : public QObject {
    Q_OBJECT
public:
    OverlayWindows(SessionController &controller, AppData &data, QObject *parent = nullptr);
    ~OverlayWindows() override;

    // `none` takes the shields down; any other state puts them up unless they are up.
    void update(const OverlayState &state);
    void show();
    void hide();
    bool isShowing() const { return !windows_.isEmpty(); }
    const QList<QPointer<QWidget>> &windows() const { return windows_; }

private:
    void rebuildIfShowing();
    void holdKeyboard();

    SessionController &controller_;
    AppData &data_;
    QList<QPointer<QWidget>> windows_;
    // Shields still fading out; their views read the engine and the store until they go.
    QList<QPointer<QWidget>> leaving_;
    int grabAttempts_ = 0;
};
