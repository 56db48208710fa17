/*
 * Puts one BackdropPanel with its view on each screen while the backdrop is visible, and takes
 * them away again. setVisible() leads to show() or hide(), which fade where fades() allows it.
 * Panels in use are in windows_; those fading out wait in leaving_ until their animation ends.
 * Signals from the controller and the phone link refresh the shown views, and a changed set of
 * screen frames replaces the panels.
 */
#include "app/panels/backdrop_windows.h"

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/panels/backdrop_panel.h"
#include "app/panels/backdrop_view.h"
#include "app/panels/screen_changes.h"
#include "app/phone/phone_link.h"
#include "app/ui/app_layout.h"
#include "app/ui/overlay_scale.h"
#include "core/clock.h"
#include "platform/backends.h"
#include "platform/motion_setting.h"
#include "platform/panel_windows.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>

namespace {

// The order is that of QGuiApplication::screens(), and comparisons of two such lists depend on it.
QList<QRect> screenFrames()
{
    QList<QRect> frames;
    for (QScreen *screen : QGuiApplication::screens())
        frames.append(screen->geometry());
    return frames;
}

} // namespace

BackdropWindows::BackdropWindows(SessionController &controller, AppData &data, std::function<void()> onWriteThought,
                                 const Clock &clock, const platform::MotionSetting &motion, QObject *parent)
    : QObject(parent), controller_(controller), data_(data), onWriteThought_(std::move(onWriteThought)), clock_(clock),
      motion_(motion), ownWindows_(platform::createPanelWindows()), panelWindows_(*ownWindows_)
{
    build();
}

// Only a reference to `windows` is kept, so the caller must let it outlive this object.
BackdropWindows::BackdropWindows(SessionController &controller, AppData &data, std::function<void()> onWriteThought,
                                 const Clock &clock, const platform::MotionSetting &motion,
                                 platform::PanelWindows &windows, QObject *parent)
    : QObject(parent), controller_(controller), data_(data), onWriteThought_(std::move(onWriteThought)), clock_(clock),
      motion_(motion), panelWindows_(windows)
{
    build();
}

BackdropWindows::~BackdropWindows()
{
    // The panels have no parent that would delete them, so those still fading out are deleted here
    // too. A panel already gone leaves a null pointer, which delete ignores.
    for (const QPointer<QWidget> &w : windows_ + leaving_)
        delete w.data();
}

void BackdropWindows::build()
{
    screens_ = new ScreenChanges(this);
    connect(screens_, &ScreenChanges::changed, this, &BackdropWindows::rebuildIfDisplaysChanged);
    const auto refreshIfShown = [this] {
        if (isVisible_)
            refresh();
    };
    connect(&controller_, &SessionController::statusChanged, this, refreshIfShown);
    connect(&controller_, &SessionController::sessionChanged, this, refreshIfShown);
    connect(&data_.phoneLink(), &PhoneLink::lockStateChanged, this, refreshIfShown);
}

bool BackdropWindows::fades() const
{
    return panelWindows_.hasCompositor() && !motion_.reduceMotion();
}

void BackdropWindows::setVisible(bool visible)
{
    if (visible == isVisible_)
        return;
    isVisible_ = visible;
    if (visible) {
        show(true);
    } else {
        hide();
        data_.log(QStringLiteral("backdrop hidden"));
    }
}

void BackdropWindows::refresh()
{
    const Instant now = clock_.now();
    for (const QPointer<QWidget> &w : windows_)
        if (auto *panel = qobject_cast<BackdropPanel *>(w.data()))
            panel->view()->refresh(now);
}

void BackdropWindows::show(bool animated)
{
    const bool fade = animated && fades();
    shownScreenFrames_ = screenFrames();
    const Instant now = clock_.now();
    for (QScreen *screen : QGuiApplication::screens()) {
        auto *panel = new BackdropPanel(screen->geometry());
        auto *view =
            new BackdropView(controller_, data_, motion_, OverlayScale::forScreenHeight(screen->geometry().height()),
                             onWriteThought_, panel);
        panel->setView(view);
        AppLayout::apply(panel);
        // Filled before it is shown, so the first picture already has the time and the texts.
        view->refresh(now);
        // Set ahead of show(), or a fading panel would flash up at full strength first.
        panel->setWindowOpacity(fade ? 0.0 : 1.0);
        panelWindows_.markBackdrop(panel);
        panel->keepBackgroundIn(panelWindows_);
        panel->show();
        // Top of the desktop layer: over a file manager's desktop icons, which are
        // desktop windows too; the window manager still keeps it below every normal window.
        panel->raise();
        windows_.append(panel);
    }
    if (fade) {
        for (const QPointer<QWidget> &w : windows_) {
            // The panel is also the animation's parent, which is how hide() finds one still
            // running. Without a start value it begins at the current opacity, here 0.
            auto *animation = new QPropertyAnimation(w.data(), "windowOpacity", w.data());
            animation->setDuration(kFadeInMs);
            animation->setEndValue(1.0);
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    // Whether every panel stands exactly on its screen.
    const QList<QRect> frames = screenFrames();
    bool covers = true;
    for (int i = 0; i < std::min(frames.size(), windows_.size()); ++i)
        covers = covers && windows_.at(i) && windows_.at(i)->geometry() == frames.at(i);
    data_.log(QStringLiteral("backdrop shown windows=%1 coversScreens=%2")
                  .arg(windows_.size())
                  .arg(covers ? QStringLiteral("true") : QStringLiteral("false")));
}

void BackdropWindows::hide()
{
    // Emptying windows_ first lets a show() during the fade-out collect its new panels apart from
    // the old ones.
    const QList<QPointer<QWidget>> taken = windows_;
    windows_.clear();
    if (!fades()) {
        for (const QPointer<QWidget> &w : taken)
            delete w.data();
        return;
    }
    for (const QPointer<QWidget> &w : taken) {
        if (!w)
            continue;
        // A fade-in still running would pull the other way.
        for (QPropertyAnimation *running : w->findChildren<QPropertyAnimation *>())
            running->stop();
        leaving_.append(w);
        // Starts from the opacity reached so far: a panel stopped at 0.6 of its fade-in goes from
        // 0.6 to 0 without a jump.
        auto *animation = new QPropertyAnimation(w.data(), "windowOpacity", w.data());
        animation->setDuration(kFadeOutMs);
        animation->setEndValue(0.0);
        connect(animation, &QPropertyAnimation::finished, this, [this, w] {
            leaving_.removeAll(w);
            // The animation sending this signal is a child of the panel, so the panel must not be
            // deleted until the signal has been handled.
            if (w)
                w->deleteLater();
        });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void BackdropWindows::rebuildIfDisplaysChanged()
{
    // A change that leaves all frames as they were keeps the panels and their running fades.
    if (!isVisible_ || screenFrames() == shownScreenFrames_)
        return;
    for (const QPointer<QWidget> &w : windows_)
        delete w.data();
    windows_.clear();
    // No fade here, since the old panels are already gone and the desktop would show through
    // meanwhile. show() also stores the new frames for the next comparison.
    show(false);
}
