#include "app/panels/backdrop_windows.h"

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/panels/backdrop_view.h"
#include "app/panels/screen_changes.h"
#include "app/phone/phone_link.h"
#include "app/ui/app_layout.h"
#include "app/ui/appearance.h"
#include "app/ui/motion.h"
#include "app/ui/overlay_scale.h"
#include "app/ui/theme_background.h"
#include "core/clock.h"
#include "platform/backends.h"
#include "platform/panel_windows.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {

QList<QRect> screenFrames()
{
    QList<QRect> frames;
    for (QScreen *screen : QGuiApplication::screens())
        frames.append(screen->geometry());
    return frames;
}

// The view's place in the panel's layout once the view is a window of its own, which a
// layout would otherwise pass over; the view keeps the room and the place it had.
class WindowItem : public QWidgetItem {
public:
    using QWidgetItem::QWidgetItem;
    bool isEmpty() const override { return false; }
};

} // namespace

BackdropPanel::BackdropPanel(const QRect &frame)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint
                           | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("backdrop"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setContextMenuPolicy(Qt::NoContextMenu);
    layout_ = new QVBoxLayout(this);
    setGeometry(frame);
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] {
        if (keptBy_)
            sendBackground();
        else
            update();
    });
}

void BackdropPanel::setView(BackdropView *view)
{
    view_ = view;
    // Centred both ways at the height its wrapped texts need at the width it gets.
    layout_->addWidget(view, 1, Qt::AlignCenter);
    fitMargins();
}

void BackdropPanel::fitMargins()
{
    if (!view_)
        return;
    const double scale = view_->scale();
    const int pad = int(std::round((BackdropView::isShortScreen(height(), scale) ? 24 : 40) * scale));
    layout_->setContentsMargins(pad, pad, pad, pad);
    view_->fitToScreenHeight(height());
}

bool BackdropPanel::sendBackground()
{
    return keptBy_->keepBackground(this, [this](QPainter &p) {
        ThemeBackground::paint(p, QRectF(rect()), Appearance::shared().theme());
    });
}

void BackdropPanel::keepBackgroundIn(platform::PanelWindows &windows)
{
    if (keptBy_ || !view_)
        return;
    keptBy_ = &windows;
    if (!sendBackground()) {
        keptBy_ = nullptr;
        return;
    }
    const int index = layout_->indexOf(view_);
    delete layout_->takeAt(index);
    // A native child of the panel's own window: stacked and mapped with it, its picture
    // only as large as the column.
    view_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    view_->setAttribute(Qt::WA_ShowWithoutActivating);
    view_->winId();
    view_->windowHandle()->setParent(windowHandle());
    AppLayout::apply(view_);
    view_->installEventFilter(this);
    auto *item = new WindowItem(view_);
    item->setAlignment(Qt::AlignCenter);
    layout_->insertItem(index, item);
    layout_->setStretch(index, 1);
    // The panel paints nothing from now on, so it never makes a picture of its own (its
    // view, a window now, keeps painting).
    setUpdatesEnabled(false);
}

bool BackdropPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The view's texts changed their height: the panel centres it again.
    if (watched == view_ && event->type() == QEvent::LayoutRequest)
        layout_->invalidate();
    return QWidget::eventFilter(watched, event);
}

void BackdropPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window of its own is not shown with its parent widget.
    if (view_ && view_->isWindow())
        view_->show();
}

void BackdropPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A window inside another one hears of the application's new palette or font from no
    // one: the panel passes it on.
    if (view_ && view_->isWindow() && (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)) {
        QEvent change(event->type() == QEvent::PaletteChange ? QEvent::ApplicationPaletteChange
                                                             : QEvent::ApplicationFontChange);
        QCoreApplication::sendEvent(view_, &change);
    }
}

void BackdropPanel::resizeEvent(QResizeEvent *event)
{
    fitMargins();
    QWidget::resizeEvent(event);
}

void BackdropPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    ThemeBackground::paint(p, QRectF(rect()), Appearance::shared().theme());
}

BackdropWindows::BackdropWindows(SessionController &controller, AppData &data,
                                 std::function<void()> onWriteThought, QObject *parent)
    : QObject(parent),
      controller_(controller),
      data_(data),
      onWriteThought_(std::move(onWriteThought)),
      clock_(SystemClock::instance()),
      ownWindows_(platform::createPanelWindows()),
      panelWindows_(*ownWindows_),
      reduceMotion_(&motion::reduced)
{
    build();
}

BackdropWindows::BackdropWindows(SessionController &controller, AppData &data,
                                 std::function<void()> onWriteThought, const Clock &clock,
                                 platform::PanelWindows &windows, std::function<bool()> reduceMotion, QObject *parent)
    : QObject(parent),
      controller_(controller),
      data_(data),
      onWriteThought_(std::move(onWriteThought)),
      clock_(clock),
      panelWindows_(windows),
      reduceMotion_(std::move(reduceMotion))
{
    build();
}

BackdropWindows::~BackdropWindows()
{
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
    return panelWindows_.hasCompositor() && !(reduceMotion_ && reduceMotion_());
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
        auto *view = new BackdropView(controller_, data_, OverlayScale::forScreenHeight(screen->geometry().height()),
                                      onWriteThought_, panel);
        panel->setView(view);
        AppLayout::apply(panel);
        view->refresh(now);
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
        auto *animation = new QPropertyAnimation(w.data(), "windowOpacity", w.data());
        animation->setDuration(kFadeOutMs);
        animation->setEndValue(0.0);
        connect(animation, &QPropertyAnimation::finished, this, [this, w] {
            leaving_.removeAll(w);
            if (w)
                w->deleteLater();
        });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void BackdropWindows::rebuildIfDisplaysChanged()
{
    if (!isVisible_ || screenFrames() == shownScreenFrames_)
        return;
    for (const QPointer<QWidget> &w : windows_)
        delete w.data();
    windows_.clear();
    show(false);
}
