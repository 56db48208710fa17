#include "app/overlay/overlay_view.h"

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/overlay/overlay_screens.h"
#include "app/ui/app_layout.h"
#include "app/ui/appearance.h"
#include "app/ui/theme_background.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <cmath>

OverlayView::OverlayView(SessionController &controller, AppData &data, bool isPrimary, double scale, QWidget *parent)
    : QWidget(parent), controller_(controller), data_(data), primary_(isPrimary), scale_(scale)
{
    // The factor is set before anything below is built, so every piece is made at its size.
    OverlayScale::set(this, scale_);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    background_ = new ThemeBackground(std::nullopt, this);
    outer->addWidget(background_);

    const int padding = int(std::lround((primary_ ? 40 : 48) * scale_));
    const int maxWidth = int(std::lround((primary_ ? 760 : 900) * scale_));
    auto *rows = new QVBoxLayout(background_);
    rows->setContentsMargins(padding, padding, padding, padding);
    auto *middle = new QHBoxLayout;
    holder_ = new QWidget(background_);
    holder_->setMaximumWidth(maxWidth);
    middle->addStretch();
    middle->addWidget(holder_, 1000);
    middle->addStretch();
    rows->addStretch();
    rows->addLayout(middle);
    rows->addStretch();
    auto *stack = new QVBoxLayout(holder_);
    stack->setContentsMargins(0, 0, 0, 0);

    if (primary_) {
        warning_ = new WarningScreen(controller_, data_, holder_);
        exit_ = new EmergencyExitScreen(controller_, data_, holder_);
        lockedBreak_ = new LockedBreakScreen(controller_, data_, holder_);
        backToWork_ = new BackToWorkScreen(controller_, data_, holder_);
        finished_ = new FinishedScreen(controller_, data_, holder_);
        for (OverlayScreen *screen : {static_cast<OverlayScreen *>(warning_), static_cast<OverlayScreen *>(exit_),
                                      static_cast<OverlayScreen *>(lockedBreak_),
                                      static_cast<OverlayScreen *>(backToWork_), static_cast<OverlayScreen *>(finished_)}) {
            screen->hide();
            stack->addWidget(screen);
        }
    } else {
        secondary_ = new SecondaryScreen(controller_, data_, holder_);
        stack->addWidget(secondary_);
    }

    connect(&controller_, &SessionController::overlayChanged, this, &OverlayView::refreshIfVisible);
    connect(&controller_, &SessionController::sessionChanged, this, &OverlayView::refreshIfVisible);
    connect(&controller_, &SessionController::statusChanged, this, &OverlayView::refreshIfVisible);
    connect(&data_, &AppData::thoughtsChanged, this, &OverlayView::refreshIfVisible);
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &OverlayView::refreshIfVisible);
}

OverlayScreen *OverlayView::screenFor(OverlayState::Kind kind) const
{
    switch (kind) {
    case OverlayState::Kind::warning: return warning_;
    case OverlayState::Kind::emergencyExit: return exit_;
    case OverlayState::Kind::lockedBreak: return lockedBreak_;
    case OverlayState::Kind::backToWork: return backToWork_;
    case OverlayState::Kind::finished: return finished_;
    case OverlayState::Kind::none: break;
    }
    return nullptr;
}

void OverlayView::refresh()
{
    if (!primary_) {
        secondary_->refresh();
        return;
    }
    const OverlayState &state = controller_.overlay();
    OverlayScreen *next = screenFor(state.kind);
    if (next != current_) {
        // Another state: its screen starts afresh; the old one goes with what it held.
        if (current_)
            current_->hide();
        current_ = next;
        shown_ = state;
        if (current_) {
            current_->enter(state);
            current_->show();
        }
        return;
    }
    if (current_ && !(state == shown_)) {
        shown_ = state;
        current_->setState(state);
    }
    if (current_)
        current_->refresh();
}

void OverlayView::refreshIfVisible()
{
    if (isVisible())
        refresh();
}

void OverlayView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
}

bool OverlayView::handleKey(QKeyEvent *event) { return current_ && current_->handleKey(event); }
