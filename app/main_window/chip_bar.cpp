/*
 * A single row of chip buttons that scrolls sideways without showing a scroll bar. setChips()
 * compares the chips' ids with those of the last call: the same ids in the same order update the
 * buttons in place and keep the scroll position, anything else rebuilds the row and returns it to
 * its leading edge. A press reports the chip's index through onPress_.
 */
#include "app/main_window/chip_bar.h"

#include "app/ui/chip_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QWheelEvent>

ChipBar::ChipBar(std::function<void(int)> onPress, QWidget *parent) : QScrollArea(parent), onPress_(std::move(onPress))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row keeps the size its own layout fixes for it, even when wider than the viewport; that
    // excess is what can be scrolled.
    setWidgetResizable(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    row_ = new QWidget;
    row_->setAutoFillBackground(false);
    layout_ = new QHBoxLayout(row_);
    layout_->setContentsMargins(1, 1, 1, 1);
    layout_->setSpacing(8);
    layout_->setSizeConstraint(QLayout::SetFixedSize);
    setWidget(row_);
    row_->setAutoFillBackground(false);
}

void ChipBar::setChips(const QList<Chip> &chips)
{
    QList<QUuid> ids;
    for (const Chip &c : chips)
        ids << c.id;
    if (ids != ids_ || buttons_.size() != chips.size()) {
        ids_ = ids;
        ++builds_;
        for (ChipButton *b : std::as_const(buttons_)) {
            layout_->removeWidget(b);
            b->hide();
            // Deletion waits for the event loop, because a press can lead back here while the
            // clicked button is still handling its click.
            b->deleteLater();
        }
        buttons_.clear();
        for (int i = 0; i < chips.size(); ++i) {
            // The captured index stays right because a changed order or number of chips builds new
            // buttons.
            auto *button = new ChipButton(
                chips[i].title, chips[i].selected, [this, i] { onPress_(i); }, row_);
            layout_->addWidget(button);
            // Shown at once, so the row's height counts it.
            button->show();
            buttons_ << button;
        }
        row_->adjustSize();
        updateGeometry();
        scrollToLeadingEdge();
        return;
    }
    for (int i = 0; i < chips.size(); ++i) {
        ChipButton *b = buttons_[i];
        if (b->label() != chips[i].title) {
            b->setLabel(chips[i].title);
            b->updateGeometry();
        }
        b->setSelected(chips[i].selected);
    }
}

QSize ChipBar::sizeHint() const
{
    return {row_->sizeHint().width(), row_->sizeHint().height()};
}

QSize ChipBar::minimumSizeHint() const
{
    // Zero width lets the page shrink below the length of the row, while the height always holds a
    // full chip.
    return {0, row_->sizeHint().height()};
}

void ChipBar::scrollToLeadingEdge()
{
    QScrollBar *bar = horizontalScrollBar();
    // The scroll bar's values run with the reading direction.
    bar->setValue(bar->minimum());
}

void ChipBar::wheelEvent(QWheelEvent *event)
{
    QScrollBar *bar = horizontalScrollBar();
    if (bar->maximum() <= bar->minimum()) {
        // Nothing to scroll sideways: the page around may scroll instead.
        event->ignore();
        return;
    }
    // An ordinary wheel turns only vertically; either axis moves the row.
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    int delta = 0;
    // Pixel deltas are used as they come. A wheel notch of 120 moves three single steps: with a
    // step of 20, 120 * 20 * 3 / 120 = 60. Multiplying first keeps small angles from rounding to
    // zero too early.
    if (!pixels.isNull())
        delta = std::abs(pixels.x()) > std::abs(pixels.y()) ? pixels.x() : pixels.y();
    else
        delta = (std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y()) * bar->singleStep() * 3 / 120;
    // The bar clamps its value, so at either end it stays the same and the event passes on to the
    // page around.
    const int before = bar->value();
    bar->setValue(before - delta);
    if (bar->value() == before)
        event->ignore();
    else
        event->accept();
}

bool ChipBar::event(QEvent *event)
{
    const bool result = QScrollArea::event(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        // Places the row again at the leading edge of the new direction.
        setAlignment(alignment());
        scrollToLeadingEdge();
    }
    return result;
}
