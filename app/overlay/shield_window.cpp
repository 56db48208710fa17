#include "app/overlay/shield_window.h"

#include "app/overlay/overlay_view.h"
#include "app/ui/app_layout.h"
#include "app/ui/overlay_scale.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

ShieldWindow::ShieldWindow(SessionController &controller, AppData &data, const platform::MotionSetting &motion,
                           bool isPrimary, const QRect &frame, platform::ShieldPolicy policy)
    : QWidget(nullptr,
              Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                  | (policy == platform::ShieldPolicy::bypass ? Qt::X11BypassWindowManagerHint : Qt::WindowFlags())),
      primary_(isPrimary), frame_(frame)
{
    setObjectName(QStringLiteral("shield"));
    if (policy == platform::ShieldPolicy::managedByRole) {
        // This compositor gives the keyboard only to windows it manages: the shield is one,
        // named by its role so that the compositor's script keeps it above and active; a
        // native Wayland window has no role, so by its title too.
        setWindowRole(QLatin1String(platform::shieldTitle));
        setWindowTitle(QLatin1String(platform::shieldTitle));
    }
    setAttribute(Qt::WA_DeleteOnClose, false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new OverlayView(controller, data, motion, isPrimary, OverlayScale::forScreenHeight(frame.height()), this);
    layout->addWidget(view_);
    AppLayout::apply(this);
    setGeometry(frame);
    if (policy == platform::ShieldPolicy::managedFullScreen) {
        // The compositor's backend finds the shield by its title and makes it full screen.
        setWindowTitle(QLatin1String(platform::shieldTitle));
        setWindowState(Qt::WindowFullScreen);
    }
}

void ShieldWindow::closeEvent(QCloseEvent *event)
{
    if (closable_)
        event->accept();
    else
        event->ignore();
}

void ShieldWindow::keyPressEvent(QKeyEvent *event)
{
    if (view_->handleKey(event)) {
        event->accept();
        return;
    }
    // Escape, Ctrl+W and the like end nothing here.
    event->accept();
}

bool ShieldWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::WindowActivate)
        emit focusMayHaveMoved();
    return QWidget::event(event);
}
