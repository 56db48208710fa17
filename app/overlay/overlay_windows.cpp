#include "app/overlay/overlay_windows.h"

#include "app/engine/session_controller.h"
#include "app/overlay/overlay_view.h"
#include "app/ui/app_layout.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace {

// How often and how long the keyboard grab is retried: another client may hold the
// keyboard for a moment (an open menu, a drag).
constexpr int kGrabRetryMs = 100;
constexpr int kGrabAttempts = 50;
constexpr int kFadeMs = 180;

} // namespace

OverlayWindows::OverlayWindows(SessionController &controller, AppData &data, QObject *parent)
    : QObject(parent), controller_(controller), data_(data)
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    connect(app, &QGuiApplication::screenAdded, this, &OverlayWindows::rebuildIfShowing);
    connect(app, &QGuiApplication::screenRemoved, this, &OverlayWindows::rebuildIfShowing);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &OverlayWindows::rebuildIfShowing);
}

OverlayWindows::~OverlayWindows()
{
    for (const QPointer<QWidget> &w : windows_ + leaving_)
        delete w.data();
}

void OverlayWindows::update(const OverlayState &state)
{
    if (state.isNone())
        hide();
    else if (windows_.isEmpty())
        show();
}

void OverlayWindows::show()
{
    for (const QPointer<QWidget> &w : windows_)
        delete w.data();
    windows_.clear();

    QScreen *primary = QGuiApplication::primaryScreen();
    QWidget *primaryWindow = nullptr;
    for (QScreen *screen : QGuiApplication::screens()) {
        auto *window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                                | Qt::X11BypassWindowManagerHint);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setContextMenuPolicy(Qt::NoContextMenu);
        window->setObjectName(QStringLiteral("shield"));
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new OverlayView(controller_, data_, screen == primary, window));
        OverlayScale::set(window, OverlayScale::forScreenHeight(screen->geometry().height()));
        AppLayout::apply(window);
        window->setGeometry(screen->geometry());
        window->show();
        window->raise();
        connect(screen, &QScreen::geometryChanged, this, &OverlayWindows::rebuildIfShowing, Qt::UniqueConnection);
        if (screen == primary)
            primaryWindow = window;
        windows_.append(window);
    }
    if (primaryWindow) {
        primaryWindow->activateWindow();
        grabAttempts_ = 0;
        holdKeyboard();
    }
}

void OverlayWindows::holdKeyboard()
{
    if (windows_.isEmpty())
        return;
    QPointer<QWidget> primary;
    for (const QPointer<QWidget> &w : windows_)
        if (w && w->screen() == QGuiApplication::primaryScreen())
            primary = w;
    if (!primary)
        primary = windows_.first();
    if (!primary || !primary->windowHandle())
        return;
    if (primary->windowHandle()->setKeyboardGrabEnabled(true))
        return;
    if (++grabAttempts_ < kGrabAttempts)
        QTimer::singleShot(kGrabRetryMs, this, &OverlayWindows::holdKeyboard);
}

void OverlayWindows::hide()
{
    const QList<QPointer<QWidget>> leaving = windows_;
    windows_.clear();
    leaving_.removeAll(nullptr);
    for (const QPointer<QWidget> &w : leaving) {
        if (!w)
            continue;
        leaving_.append(w);
        if (w->windowHandle())
            w->windowHandle()->setKeyboardGrabEnabled(false);
        auto *fade = new QPropertyAnimation(w.data(), "windowOpacity", w.data());
        fade->setDuration(kFadeMs);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        QWidget *window = w.data();
        connect(fade, &QPropertyAnimation::finished, window, [window] { window->deleteLater(); });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void OverlayWindows::rebuildIfShowing()
{
    if (!windows_.isEmpty())
        show();
}
