#include "app/main_window/thought_list.h"

#include "app/app_data.h"
#include "app/ui/appearance.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <limits>
#include <utility>

ThoughtList::ThoughtList(AppData &data, QScrollArea *scrollArea, QWidget *parent)
    : QWidget(parent), data_(data), scrollArea_(scrollArea)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (scrollArea_) {
        const QScrollBar *bar = scrollArea_->verticalScrollBar();
        connect(bar, &QScrollBar::valueChanged, this, &ThoughtList::scrolled);
        // The list's new height reaches the scroll bar later than the heights changed.
        connect(bar, &QScrollBar::rangeChanged, this, &ThoughtList::placeRows);
        scrollArea_->viewport()->installEventFilter(this);
    }
    // Texts may fall back to other fonts in another language.
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &ThoughtList::dropMeasures);
    sync();
}

void ThoughtList::sync()
{
    const QList<Thought> &thoughts = data_.thoughts();
    // The list is shared with the one shown last until AppData changes it.
    if (thoughts.isSharedWith(synced_))
        return;
    const QList<Thought> previous = std::exchange(synced_, thoughts);
    std::vector<Entry> next;
    next.reserve(size_t(thoughts.size()));
    QHash<Key, int> nextIndex;
    nextIndex.reserve(thoughts.size());
    for (const Thought &t : thoughts) {
        Entry e;
        e.key = Key{t.id, 0};
        while (nextIndex.contains(e.key))
            ++e.key.occurrence;
        if (const auto it = index_.constFind(e.key); it != index_.constEnd() && previous[*it].text == t.text) {
            const Entry &old = entries_[size_t(*it)];
            e.outline = old.outline;
            e.naturalWidth = old.naturalWidth;
            e.height = old.height;
            e.exact = old.exact;
            e.otherWidth = old.otherWidth;
            e.otherHeight = old.otherHeight;
        } else {
            e.outline = ThoughtText::outline(t.text);
            if (measuredWidth_ >= 0)
                e.height = estimate(e, measuredWidth_);
        }
        nextIndex.insert(e.key, int(next.size()));
        next.push_back(std::move(e));
    }

    // When the row the view holds on to goes, the view holds on to the next one that stays.
    if (anchor_.mode == Anchor::Mode::row && !nextIndex.contains(anchor_.key)) {
        const int old = index_.value(anchor_.key, -1);
        anchor_ = {};
        for (int i = old + 1; old >= 0 && i < int(entries_.size()) && anchor_.mode == Anchor::Mode::none; ++i)
            if (nextIndex.contains(entries_[size_t(i)].key))
                anchor_ = {Anchor::Mode::row, entries_[size_t(i)].key, 0};
        for (int i = old - 1; i >= 0 && anchor_.mode == Anchor::Mode::none; --i)
            if (nextIndex.contains(entries_[size_t(i)].key))
                anchor_ = {Anchor::Mode::row, entries_[size_t(i)].key, 0};
    }
    entries_ = std::move(next);
    index_ = std::move(nextIndex);

    // Rows whose thought is gone go; the others show the thought's new state. A row may
    // be the sender of this change (its delete button), so it is deleted later.
    for (auto it = rows_.begin(); it != rows_.end();) {
        const auto entry = index_.constFind(it.key());
        if (entry == index_.constEnd() || !*it) {
            if (*it) {
                (*it)->hide();
                (*it)->deleteLater();
            }
            it = rows_.erase(it);
        } else {
            (*it)->setThought(synced_[*entry]);
            ++it;
        }
    }

    probeWidth_ = -1;
    relayout();
    announcedHeight_ = totalHeight_;
    updateGeometry();
    placeRows();
}

int ThoughtList::estimate(const Entry &entry, int width) const
{
    return ThoughtRow::guessHeightFor(entry.outline, width, entry.naturalWidth).height;
}

void ThoughtList::measure(int width)
{
    if (width == measuredWidth_)
        return;
    for (Entry &e : entries_) {
        const bool hadExact = e.exact && measuredWidth_ >= 0;
        const int previousHeight = e.height;
        if (e.otherWidth == width) {
            e.height = e.otherHeight;
            e.exact = true;
        } else {
            const ThoughtRow::HeightGuess guess = ThoughtRow::guessHeightFor(e.outline, width, e.naturalWidth);
            e.height = guess.height;
            e.exact = guess.exact;
        }
        if (hadExact) {
            e.otherWidth = measuredWidth_;
            e.otherHeight = previousHeight;
        }
    }
    measuredWidth_ = width;
    relayout();
}

void ThoughtList::measureExactly(size_t index)
{
    Entry &entry = entries_[index];
    const QString &text = synced_[qsizetype(index)].text;
    if (entry.naturalWidth < 0)
        entry.naturalWidth = ThoughtText::naturalWidth(text);
    entry.height = ThoughtRow::heightFor(text, measuredWidth_, entry.naturalWidth);
    entry.exact = true;
}

void ThoughtList::dropMeasures()
{
    for (Entry &e : entries_) {
        e.naturalWidth = -1;
        e.exact = false;
        e.otherWidth = -1;
        if (measuredWidth_ >= 0)
            e.height = estimate(e, measuredWidth_);
    }
    probeWidth_ = -1;
    relayout();
    placeRows();
}

void ThoughtList::relayout(size_t from)
{
    from = std::min(from, entries_.size());
    int y = from == 0 ? 0 : entries_[from - 1].top + entries_[from - 1].height + kSpacing;
    for (size_t i = from; i < entries_.size(); ++i) {
        entries_[i].top = y;
        y += entries_[i].height + kSpacing;
    }
    totalHeight_ = entries_.empty() ? 0 : y - kSpacing;
}

bool ThoughtList::measureBand(int top, int bottom)
{
    auto it = std::partition_point(entries_.begin(), entries_.end(),
                                   [top](const Entry &e) { return e.top + e.height < top; });
    if (it == entries_.end())
        return false;
    bool changed = false;
    int y = it->top;
    for (; it != entries_.end(); ++it) {
        it->top = y;
        if (y > bottom)
            break;
        if (!it->exact) {
            const int guessed = it->height;
            measureExactly(size_t(it - entries_.begin()));
            changed = changed || it->height != guessed;
        }
        y += it->height + kSpacing;
    }
    if (changed)
        relayout(size_t(it - entries_.begin()));
    return changed;
}

int ThoughtList::heightForWidth(int width) const
{
    if (width == measuredWidth_)
        return totalHeight_;
    if (width == probeWidth_)
        return probeHeight_;
    // Layouts ask at widths that are not (yet) the list's own: a guess is enough there.
    int y = 0;
    for (const Entry &e : entries_)
        y += (e.otherWidth == width ? e.otherHeight : estimate(e, width)) + kSpacing;
    probeWidth_ = width;
    probeHeight_ = entries_.empty() ? 0 : y - kSpacing;
    return probeHeight_;
}

QSize ThoughtList::sizeHint() const
{
    const int width = 600;
    return {width, heightForWidth(width)};
}

void ThoughtList::resizeEvent(QResizeEvent *)
{
    measure(width());
    placeRows();
}

// The page's layout may move the list while it settles a new height; the view follows
// the row it holds on to, not the list's edge.
void ThoughtList::moveEvent(QMoveEvent *)
{
    placeRows();
}

bool ThoughtList::eventFilter(QObject *watched, QEvent *event)
{
    if (scrollArea_ && watched == scrollArea_->viewport() && event->type() == QEvent::Resize)
        placeRows();
    return QWidget::eventFilter(watched, event);
}

bool ThoughtList::inScrollArea() const
{
    return scrollArea_ && scrollArea_->viewport()->isAncestorOf(this);
}

int ThoughtList::visibleTop() const
{
    return mapFrom(scrollArea_->viewport(), QPoint(0, 0)).y();
}

void ThoughtList::captureAnchor()
{
    anchor_ = {};
    if (!inScrollArea() || entries_.empty())
        return;
    const QScrollBar *bar = scrollArea_->verticalScrollBar();
    if (bar->maximum() > 0 && bar->value() >= bar->maximum()) {
        anchor_.mode = Anchor::Mode::end;
        return;
    }
    const int top = visibleTop();
    if (top <= 0)
        return;
    // The first laid-out row from the view's top edge down: a guessed row may still change
    // its height, and the rows under it would move with it.
    const auto first = std::partition_point(entries_.begin(), entries_.end(),
                                            [top](const Entry &e) { return e.top + e.height + kSpacing <= top; });
    if (first == entries_.end()) {
        anchor_ = {Anchor::Mode::row, entries_.back().key, top - entries_.back().top};
        return;
    }
    auto it = first;
    const int bottom = top + scrollArea_->viewport()->height();
    while (it != entries_.end() && !it->exact && it->top < bottom)
        ++it;
    if (it == entries_.end() || !it->exact)
        it = first;
    anchor_ = {Anchor::Mode::row, it->key, top - it->top};
}

void ThoughtList::restoreAnchor()
{
    if (!inScrollArea())
        return;
    const QScrollBar *bar = scrollArea_->verticalScrollBar();
    switch (anchor_.mode) {
    case Anchor::Mode::none: return;
    case Anchor::Mode::end: setScrollValue(bar->maximum()); return;
    case Anchor::Mode::row:
        if (const auto it = index_.constFind(anchor_.key); it != index_.constEnd()) {
            const Entry &e = entries_[size_t(*it)];
            const int offset = std::min(anchor_.offset, e.height + kSpacing - 1);
            setScrollValue(bar->value() + e.top + offset - visibleTop());
        }
        return;
    }
}

void ThoughtList::setScrollValue(int value)
{
    QScrollBar *bar = scrollArea_->verticalScrollBar();
    if (bar->value() == value)
        return;
    scrolling_ = true;
    bar->setValue(value);
    scrolling_ = false;
}

void ThoughtList::scrolled()
{
    // The user moved the view: it now holds on to what it shows.
    if (!scrolling_)
        captureAnchor();
    placeRows();
}

void ThoughtList::placeRows()
{
    if (placing_ || measuredWidth_ < 0)
        return;
    placing_ = true;
    // The visible band in the list's coordinates, widened by a little more than a wheel
    // step above and below so scrolling finds its rows ready and laid out. Laying rows
    // out may move the view to keep it on its row, and so the band: a few rounds settle.
    const bool scrolls = inScrollArea();
    int top = 0;
    int bottom = std::numeric_limits<int>::max();
    for (int round = 0; round < 8; ++round) {
        restoreAnchor();
        if (scrolls) {
            top = visibleTop() - kBuildMargin;
            bottom = visibleTop() + scrollArea_->viewport()->height() + kBuildMargin;
        }
        bool changed = measureBand(top, bottom);
        // A row kept out of the band (it holds the focus) shows its whole text too.
        for (auto it = rows_.cbegin(); it != rows_.cend(); ++it)
            if (const size_t index = size_t(index_.value(it.key())); !entries_[index].exact) {
                measureExactly(index);
                relayout(index);
                changed = true;
            }
        if (!changed)
            break;
    }
    if (totalHeight_ != announcedHeight_) {
        announcedHeight_ = totalHeight_;
        updateGeometry();
    }

    const auto first = std::partition_point(entries_.begin(), entries_.end(),
                                            [top](const Entry &e) { return e.top + e.height < top; });
    QSet<Key> wanted;
    for (auto it = first; it != entries_.end() && it->top <= bottom; ++it) {
        wanted.insert(it->key);
        QPointer<ThoughtRow> &row = rows_[it->key];
        if (!row) {
            row = new ThoughtRow(data_, synced_[it - entries_.begin()], this);
            // Placed before it shows, so showing does not size it to its own liking first.
            row->setGeometry(0, it->top, width(), it->height);
            row->show();
        }
    }
    // Rows far out of view go, unless the keyboard focus is in one.
    const QWidget *focus = QApplication::focusWidget();
    for (auto it = rows_.begin(); it != rows_.end();) {
        ThoughtRow *row = *it;
        if (!wanted.contains(it.key()) && !(focus && (row == focus || row->isAncestorOf(focus)))) {
            delete row;
            it = rows_.erase(it);
        } else {
            const Entry &e = entries_[size_t(index_.value(it.key()))];
            row->setGeometry(0, e.top, width(), e.height);
            ++it;
        }
    }
    placing_ = false;
}

int ThoughtList::measuredCount() const
{
    return int(std::count_if(entries_.begin(), entries_.end(), [](const Entry &e) { return e.exact; }));
}

int ThoughtList::rowTop(int index) const
{
    return index >= 0 && index < count() ? entries_[size_t(index)].top : -1;
}

ThoughtRow *ThoughtList::rowAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return rows_.value(entries_[size_t(index)].key);
}
