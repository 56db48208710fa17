#pragma once

#include "platform/shield_policy.h"

#include <QRect>
#include <QWidget>

class AppData;
class OverlayView;
class SessionController;

namespace platform {
class MotionSetting;
}

// A full-screen shield on one screen: frameless, above everything and past the window
// manager. Nothing but OverlayWindows closes it: Escape, Ctrl+W and close requests are
// refused, and it offers no context menus.
class ShieldWindow : public QWidget {
    Q_OBJECT
public:
    // `policy`: whether the shield bypasses the window manager or is a window the compositor
    // manages, and then how its backend finds it.
    ShieldWindow(SessionController &controller, AppData &data, const platform::MotionSetting &motion, bool isPrimary,
                 const QRect &frame, platform::ShieldPolicy policy = platform::ShieldPolicy::bypass);

    OverlayView *view() const { return view_; }
    bool isPrimary() const { return primary_; }
    QRect frame() const { return frame_; }
    // Lets the next close request through (the owner taking it down).
    void allowClose() { closable_ = true; }

signals:
    // The shield lost the keyboard focus or was activated again.
    void focusMayHaveMoved();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    OverlayView *view_;
    bool primary_;
    QRect frame_;
    bool closable_ = false;
};
