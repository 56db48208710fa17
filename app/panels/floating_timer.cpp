/*
 * Ties a movable panel and the view inside it to a session controller and a clock, and decides
 * when they are placed and refreshed. Both constructors run build(), which makes the panel, puts
 * the view into it, places it and connects the signals. After that the controller's signals
 * refresh the view only while the panel is shown. setVisible() refreshes before it shows the
 * panel, which makes up for signals skipped while hidden.
 */
#include "app/panels/floating_timer.h"

#include "app/engine/session_controller.h"
#include "app/panels/floating_timer_view.h"
#include "app/panels/movable_panel.h"
#include "app/panels/panel_settings.h"
#include "app/panels/screen_changes.h"
#include "app/ui/app_layout.h"
#include "app/ui/themed_label.h"
#include "core/clock.h"
#include "core/system_clock.h"
#include "platform/backends.h"
#include "platform/panel_windows.h"

#include <QVBoxLayout>

namespace {
// Above normal windows, below the quick thought panel.
constexpr int kTimerLevel = 3;
} // namespace

// settings_ and windows_ refer to the two objects owned here. Members are initialised in
// declaration order, so the owning pointers must stay declared ahead of those references.
FloatingTimer::FloatingTimer(SessionController &controller, PanelStack &stack, std::function<void()> onPark,
                             const Clock &clock, QObject *parent)
    : QObject(parent), controller_(controller), stack_(stack), onPark_(std::move(onPark)), clock_(clock),
      ownSettings_(makePanelSettings()), ownWindows_(platform::createPanelWindows()), settings_(*ownSettings_),
      windows_(*ownWindows_)
{
    build();
}

FloatingTimer::FloatingTimer(SessionController &controller, PanelStack &stack, std::function<void()> onPark,
                             const Clock &clock, QSettings &settings, platform::PanelWindows &windows, QObject *parent)
    : QObject(parent), controller_(controller), stack_(stack), onPark_(std::move(onPark)), clock_(clock),
      settings_(settings), windows_(windows)
{
    build();
}

FloatingTimer::~FloatingTimer()
{
    // The panel is a top-level window without a parent, so Qt's ownership does not remove it. It
    // is deleted in the body because it holds references to settings and windows that this
    // object's members may own.
    delete panel_.data();
}

// With a usable area at (0, 40) of 1920 by 1040 and a panel 86 high, y is 40 + 1040 - 86 - 16 =
// 978. The panel's top edge then lies at 1064, 16 below the area's top at 1080.
QPointF FloatingTimer::firstPlace(const QRectF &usable, const QSizeF &size)
{
    // The plane's y grows upward: the top edge is the area's y plus its height.
    return {usable.x() + 24, usable.y() + usable.height() - size.height() - 16};
}

void FloatingTimer::build()
{
    panel_ = new MovablePanel(stack_, QSize(FloatingTimerView::kWidth, FloatingTimerView::kHeight),
                              QStringLiteral("floatingTimer"), false, settings_, &FloatingTimer::firstPlace, windows_,
                              kTimerLevel);
    auto *layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new FloatingTimerView(controller_, onPark_, panel_);
    layout->addWidget(view_);
    AppLayout::apply(panel_);
    panel_->placeOnScreen();

    screens_ = new ScreenChanges(this);
    connect(screens_, &ScreenChanges::changed, panel_, &MovablePanel::placeOnScreen);
    const auto refreshIfShown = [this] {
        if (isVisible())
            refresh();
    };
    connect(&controller_, &SessionController::statusChanged, this, refreshIfShown);
    connect(&controller_, &SessionController::sessionChanged, this, refreshIfShown);
    refresh();
}

QWidget *FloatingTimer::window() const
{
    return panel_;
}

void FloatingTimer::refresh()
{
    if (view_)
        view_->refresh(clock_.now());
}

QString FloatingTimer::text() const
{
    return view_ ? view_->remainingLine()->text() : QString();
}

void FloatingTimer::setVisible(bool visible)
{
    if (!panel_)
        return;
    if (visible) {
        refresh();
        // The status strip may have come or gone while it was hidden.
        if (!panel_->isVisible())
            panel_->placeOnScreen();
        panel_->showPanel();
    } else {
        panel_->hide();
    }
}

bool FloatingTimer::isVisible() const
{
    return panel_ && panel_->isVisible();
}
