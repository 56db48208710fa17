#include "app/overlay/overlay_view.h"

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/overlay/back_to_work_screen.h"
#include "app/overlay/emergency_exit_screen.h"
#include "app/overlay/finished_screen.h"
#include "app/overlay/locked_break_screen.h"
#include "app/overlay/overlay_screen.h"
#include "app/overlay/secondary_screen.h"
#include "app/overlay/warning_screen.h"
#include "app/ui/appearance.h"
#include "app/ui/overlay_scale.h"
#include "app/ui/page.h"
#include "app/ui/rotating_quote.h"
#include "app/ui/theme_background.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// The theme's background, painted once per size and theme and then only copied: the
// screens above it change in place, and each change repaints the part below them.
class ShieldBackground : public QWidget {
public:
    explicit ShieldBackground(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] {
            cache_ = QPixmap();
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const qreal ratio = devicePixelRatioF();
        if (cache_.isNull() || cache_.size() != size() * ratio) {
            cache_ = QPixmap(size() * ratio);
            cache_.setDevicePixelRatio(ratio);
            QPainter p(&cache_);
            ThemeBackground::paint(p, QRectF(rect()), Appearance::shared().theme());
        }
        QPainter p(this);
        p.drawPixmap(event->rect(), cache_,
                     QRectF(QPointF(event->rect().topLeft()) * ratio, QSizeF(event->rect().size()) * ratio));
    }

private:
    QPixmap cache_;
};

} // namespace

OverlayView::OverlayView(SessionController &controller, AppData &data, const platform::MotionSetting &motion,
                         bool isPrimary, double scale, QWidget *parent)
    : QWidget(parent), controller_(controller), data_(data), motion_(motion), primary_(isPrimary), scale_(scale)
{
    // The factor is set before anything below is built, so every piece is made at its size.
    OverlayScale::set(this, scale_);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    background_ = new ShieldBackground(this);
    outer->addWidget(background_);

    padding_ = int(std::lround((primary_ ? 40 : 48) * scale_));
    maxWidth_ = int(std::lround((primary_ ? 760 : 900) * scale_));
    scroller_ = new QScrollArea(background_);
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setWidgetResizable(false);
    scroller_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller_->setFocusPolicy(Qt::NoFocus);
    Page::styleScrollBar(scroller_->verticalScrollBar());
    holder_ = new QWidget;
    scroller_->setWidget(holder_);
    // The shield's background shows through.
    for (QWidget *w : {static_cast<QWidget *>(scroller_), scroller_->viewport(), holder_})
        w->setAutoFillBackground(false);
    // The column is placed by hand: its height follows its width (wrapped quotes and
    // goals), which nested box layouts do not pass on reliably.
    background_->installEventFilter(this);
    holder_->installEventFilter(this);
    auto *stack = new QVBoxLayout(holder_);
    stack->setContentsMargins(0, 0, 0, 0);

    if (primary_) {
        warning_ = new WarningScreen(controller_, data_, motion_, holder_);
        exit_ = new EmergencyExitScreen(controller_, data_, motion_, holder_);
        lockedBreak_ = new LockedBreakScreen(controller_, data_, motion_, holder_);
        backToWork_ = new BackToWorkScreen(controller_, data_, motion_, holder_);
        finished_ = new FinishedScreen(controller_, data_, motion_, holder_);
        for (OverlayScreen *screen :
             {static_cast<OverlayScreen *>(warning_), static_cast<OverlayScreen *>(exit_),
              static_cast<OverlayScreen *>(lockedBreak_), static_cast<OverlayScreen *>(backToWork_),
              static_cast<OverlayScreen *>(finished_)}) {
            screen->hide();
            stack->addWidget(screen);
        }
    } else {
        secondary_ = new SecondaryScreen(controller_, data_, motion_, holder_);
        stack->addWidget(secondary_);
    }

    connect(&controller_, &SessionController::overlayChanged, this, &OverlayView::refreshIfVisible);
    connect(&controller_, &SessionController::sessionChanged, this, &OverlayView::refreshIfVisible);
    connect(&controller_, &SessionController::statusChanged, this, &OverlayView::refreshIfVisible);
    connect(&data_, &AppData::thoughtsChanged, this, &OverlayView::refreshIfVisible);
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &OverlayView::refreshIfVisible);
}

bool OverlayView::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == background_ && event->type() == QEvent::Resize)
        || (watched == holder_ && event->type() == QEvent::LayoutRequest)
        || (watched == background_ && event->type() == QEvent::LayoutRequest))
        placeColumn();
    return QWidget::eventFilter(watched, event);
}

void OverlayView::placeColumn()
{
    OverlayScreen *screen = primary_ ? current_ : static_cast<OverlayScreen *>(secondary_);
    QLayout *stack = holder_->layout();
    // The screens keep empty room above and below for the glow of their ends; that room
    // lies within the padding, not on top of it, so only the content must fit inside.
    const QMargins glow = screen && screen->layout() ? screen->layout()->contentsMargins() : QMargins();
    const int above = std::max(0, padding_ - glow.top());
    const int below = std::max(0, padding_ - glow.bottom());
    const QRect area = background_->rect().adjusted(padding_, above, -padding_, -below);
    const int width = std::max(0, std::min(maxWidth_, area.width()));
    const auto measure = [&] {
        if (stack)
            stack->activate();
        const int h = holder_->hasHeightForWidth() ? holder_->heightForWidth(width) : -1;
        return h >= 0 ? h : holder_->sizeHint().height();
    };
    RotatingQuote *quote = screen ? screen->columnQuote() : nullptr;
    // Heights as at the column's full gaps, whatever gaps it has now.
    auto *column = screen ? qobject_cast<QBoxLayout *>(screen->layout()) : nullptr;
    const int fullSpacing = column ? screen->columnSpacing() : 0;
    int gaps = -1;
    for (int i = 0; column && i < column->count(); ++i)
        gaps += column->itemAt(i)->isEmpty() ? 0 : 1;
    gaps = std::max(0, gaps);
    const auto measureAtFullGaps = [&] { return measure() + (column ? (fullSpacing - column->spacing()) * gaps : 0); };
    int height = measureAtFullGaps();
    if (quote && quote->isVisibleTo(holder_)) {
        // The quote gives way first, so that no shield scrolls: the room it keeps for its
        // tallest text stays (what stands below keeps still while the texts change), its
        // type shrinking in steps down to its least; only where even that is too tall does
        // it keep room for the text it shows alone. The choice rests on what the column
        // needs besides the quote, whatever the quote's state now, so it settles at once.
        const int others = height - quote->heightForWidth(width);
        const auto fits = [&](double fit) { return others + quote->fullHeightAt(width, fit) <= area.height(); };
        constexpr int kSteps = 12;
        double fit = RotatingQuote::kLeastFit;
        for (int step = 0; step <= kSteps; ++step) {
            const double f = 1.0 - (1.0 - RotatingQuote::kLeastFit) * step / kSteps;
            if (fits(f)) {
                fit = f;
                break;
            }
        }
        const bool compact = !fits(fit);
        if (fit != quote->fit() || compact != quote->isCompact()) {
            quote->setFit(fit);
            quote->setCompact(compact);
            height = measureAtFullGaps();
        }
    }
    if (column) {
        // Then the gaps give way, evenly, down to half of theirs.
        const int over = height - area.height();
        const int spacing =
            over > 0 && gaps > 0 ? std::max(fullSpacing / 2, fullSpacing - (over + gaps - 1) / gaps) : fullSpacing;
        screen->setColumnSpacing(spacing);
        height = measure();
    }
    const bool scrolls = height > area.height();
    // Every screen ends with its way on. A column that scrolls starts at its end and stays
    // there as its texts change, unless the user has scrolled away from it.
    QScrollBar *bar = scroller_->verticalScrollBar();
    const bool keepEnd = screen != placedScreen_ || !placedScrolling_ || bar->value() >= bar->maximum();
    placedScreen_ = screen;
    placedScrolling_ = scrolls;
    // Short enough: centred. Too tall: the column scrolls over the whole padded area.
    const QRect target = scrolls ? QRect(area.left(), area.top(), area.width(), std::max(0, area.height()))
                                 : QRect(area.left(), area.top() + (area.height() - height) / 2, area.width(), height);
    if (scroller_->geometry() != target)
        scroller_->setGeometry(target);
    if (holder_->size() != QSize(width, height)) {
        holder_->resize(width, height);
        if (stack)
            stack->setGeometry(holder_->rect());
    }
    if (scrolls && keepEnd) {
        bar->setRange(0, std::max(0, height - scroller_->viewport()->height()));
        bar->setValue(bar->maximum());
    }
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
    if (next != current_ || provisional_) {
        // Another state: its screen starts afresh; the old one goes with what it held.
        provisional_ = false;
        if (current_ && current_ != next)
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

void OverlayView::prepare(const OverlayState &likely)
{
    if (isVisible())
        return;
    if (primary_) {
        OverlayScreen *next = screenFor(likely.kind);
        if (current_ && current_ != next)
            current_->hide();
        current_ = next;
        shown_ = likely;
        provisional_ = true;
        if (current_) {
            current_->enter(likely);
            current_->show();
        }
    } else {
        secondary_->refresh();
    }
    // A hidden window keeps its widgets' moves and resizes for the showing, where each
    // layout would then measure its texts and place its widgets in turn. Done now instead,
    // parents first as the showing does it, the showing finds everything in place.
    const auto settle = [](QWidget *w) {
        if (w->layout())
            w->layout()->activate();
        if (w->testAttribute(Qt::WA_PendingMoveEvent)) {
            QMoveEvent moved(w->pos(), QPoint());
            QCoreApplication::sendEvent(w, &moved);
            w->setAttribute(Qt::WA_PendingMoveEvent, false);
        }
        if (w->testAttribute(Qt::WA_PendingResizeEvent)) {
            QResizeEvent resized(w->size(), QSize());
            QCoreApplication::sendEvent(w, &resized);
            w->setAttribute(Qt::WA_PendingResizeEvent, false);
        }
    };
    settle(this);
    placeColumn();
    for (QWidget *w : findChildren<QWidget *>()) {
        if (w->isVisibleTo(this))
            settle(w);
    }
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

bool OverlayView::handleKey(QKeyEvent *event)
{
    return current_ && current_->handleKey(event);
}
