#include "app/main_window/window_place.h"

#include "platform/work_area.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

constexpr Qt::WindowStates kKeptStates = Qt::WindowMaximized | Qt::WindowFullScreen;

QPoint frameOffset(const QMargins &frame)
{
    return {frame.left(), frame.top()};
}

} // namespace

WindowPlace::WindowPlace(QWidget *window, QSize content, QSize pageMinimum, QObject *parent)
    : QObject(parent), window_(window), content_(content), pageMinimum_(pageMinimum)
{
    // A panel that comes or goes (our own strip among them) changes the work area.
    const auto watch = [this](QScreen *screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, &WindowPlace::keepInside);
    };
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, watch);
}

QRect WindowPlace::fit(const QRect &area, const QMargins &frame, const QSize &content, std::optional<QPoint> frameAt)
{
    const QSize room = area.size().shrunkBy(frame).expandedTo(QSize(1, 1));
    const QSize size = content.boundedTo(room);
    const QSize outer = size.grownBy(frame);
    const QPoint centred =
        area.topLeft() + QPoint((area.width() - outer.width()) / 2, (area.height() - outer.height()) / 2);
    QPoint at = frameAt.value_or(centred);
    at.setX(std::max(area.left(), std::min(at.x(), area.left() + area.width() - outer.width())));
    at.setY(std::max(area.top(), std::min(at.y(), area.top() + area.height() - outer.height())));
    return {at + frameOffset(frame), size};
}

QSize WindowPlace::pageMinimum(const QRect &area, const QMargins &frame, const QSize &chrome, const QSize &minimum)
{
    return minimum.boundedTo((area.size().shrunkBy(frame) - chrome).expandedTo(QSize(1, 1)));
}

QScreen *WindowPlace::screenFor(const QRect &rect) const
{
    if (QScreen *screen = rect.isValid() ? QGuiApplication::screenAt(rect.center()) : nullptr)
        return screen;
    return QGuiApplication::primaryScreen();
}

QMargins WindowPlace::frameMargins()
{
    // Known once the window manager has framed the shown window.
    if (window_ && window_->isVisible())
        if (const QWindow *handle = window_->windowHandle(); handle && !handle->frameMargins().isNull())
            margins_ = handle->frameMargins();
    return margins_;
}

QSize WindowPlace::chrome() const
{
    // A menu bar drawn in the window comes on top of the central widget.
    const auto *main = qobject_cast<QMainWindow *>(window_.data());
    if (!main || !main->menuWidget())
        return {0, 0};
    const auto *bar = qobject_cast<QMenuBar *>(main->menuWidget());
    return {0, bar && bar->isNativeMenuBar() ? 0 : main->menuWidget()->sizeHint().height()};
}

void WindowPlace::limitPageTo(const QRect &area)
{
    if (auto *main = qobject_cast<QMainWindow *>(window_.data()); main && main->centralWidget())
        main->centralWidget()->setMinimumSize(pageMinimum(area, margins_, chrome(), pageMinimum_));
}

void WindowPlace::apply(const QRect &content)
{
    // The minimum first: the window is never made smaller than it.
    limitPageTo(platform::workArea(screenFor(content)));
    if (window_->layout())
        window_->layout()->activate();
    if (!margins_.isNull()) {
        // The frame's margins are known: the content goes where it belongs. A hidden window
        // that has been shown before keeps the toolkit's last word on how its place was
        // meant (the frame's corner or the content's), and would come back a title bar's
        // height off: the frame's corner is told first, so that the showing hands the
        // content's place over.
        if (QWindow *handle = window_->windowHandle(); handle && !window_->isVisible())
            handle->setFramePosition(content.topLeft() - frameOffset(margins_));
        window_->setGeometry(content);
        return;
    }
    // Not framed yet: the window manager puts the frame's corner there.
    window_->resize(content.size());
    window_->move(content.topLeft());
}

void WindowPlace::placeNew()
{
    if (!window_)
        return;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        apply(fit(platform::workArea(screen), frameMargins(), content_ + chrome()));
    watchFirstFrame();
}

void WindowPlace::placeOver(QWidget *anchor)
{
    if (!window_)
        return;
    QWidget *over = anchor && anchor->window()->isVisible() ? anchor->window() : nullptr;
    // The window manager frames a new window as it framed the one it belongs to: that
    // frame is the first guess, checked once this one is framed.
    if (over && margins_.isNull())
        if (const QWindow *handle = over->windowHandle())
            margins_ = handle->frameMargins();
    const QRect around = over ? over->frameGeometry() : QRect();
    QScreen *screen = over ? screenFor(around) : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize outer = content_.grownBy(margins_);
    std::optional<QPoint> frameAt;
    if (over)
        frameAt = around.center() - QPoint(outer.width() / 2, outer.height() / 2);
    apply(fit(platform::workArea(screen), margins_, content_, frameAt));
    watchFirstFrame();
}

void WindowPlace::keep()
{
    if (!window_ || !window_->isVisible())
        return;
    frameMargins();
    kept_ = Kept{window_->normalGeometry(), window_->windowState() & kKeptStates};
}

void WindowPlace::restore()
{
    if (!window_ || window_->isVisible() || !kept_)
        return;
    const Kept kept = *kept_;
    const QRect area = platform::workArea(screenFor(kept.normal));
    window_->setWindowState(window_->windowState() & ~(kKeptStates | Qt::WindowMinimized));
    apply(fit(area, margins_, kept.normal.size(), kept.normal.topLeft() - frameOffset(margins_)));
    // Maximised again over the normal place, which un-maximising gives back.
    if (kept.state)
        window_->setWindowState(window_->windowState() | kept.state);
    watchFirstFrame();
}

void WindowPlace::limitPage()
{
    if (window_)
        limitPageTo(platform::workArea(screenFor(window_->geometry())));
}

void WindowPlace::keepInside()
{
    if (!window_ || !window_->isVisible() || (window_->windowState() & (kKeptStates | Qt::WindowMinimized)))
        return;
    const QMargins frame = frameMargins();
    const QRect content = window_->geometry();
    const QRect area = platform::workArea(screenFor(content));
    const QRect inside = fit(area, frame, content.size(), content.topLeft() - frameOffset(frame));
    if (inside != content)
        apply(inside);
}

void WindowPlace::watchFirstFrame()
{
    // The frame's margins are known once the window manager has framed the window: then
    // the frame is checked against the work area once.
    checkWhenExposed_ = true;
    window_->winId();
    if (QWindow *handle = window_->windowHandle())
        handle->installEventFilter(this);
}

bool WindowPlace::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && window_ && watched == window_->windowHandle() && checkWhenExposed_
        && window_->windowHandle()->isExposed()) {
        checkWhenExposed_ = false;
        keepInside();
    }
    return QObject::eventFilter(watched, event);
}
