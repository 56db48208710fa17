#include "app/main_window/thought_list.h"

#include "app/app_data.h"
#include "app/main_window/thought_row.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

ThoughtList::ThoughtList(AppData &data, QScrollArea *scrollArea, QWidget *parent)
    : QWidget(parent), data_(data), scrollArea_(scrollArea)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (scrollArea_) {
        connect(scrollArea_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ThoughtList::placeRows);
        scrollArea_->viewport()->installEventFilter(this);
    }
    sync();
}

void ThoughtList::sync()
{
    const QList<Thought> &thoughts = data_.thoughts();
    std::vector<Entry> next;
    next.reserve(thoughts.size());
    QHash<QUuid, int> seen;
    QHash<Key, const Entry *> previous;
    previous.reserve(qsizetype(entries_.size()));
    for (const Entry &e : entries_)
        previous.insert(e.key, &e);
    for (const Thought &t : thoughts) {
        Entry e;
        e.key = Key{t.id, seen[t.id]++};
        e.thought = t;
        if (const auto it = previous.constFind(e.key); it != previous.constEnd() && (*it)->thought.text == t.text) {
            e.height = (*it)->height;
            e.naturalWidth = (*it)->naturalWidth;
        }
        next.push_back(std::move(e));
    }
    entries_ = std::move(next);

    // Rows whose thought is gone go; the others show the thought's new state. A row may
    // be the sender of this change (its delete button), so it is deleted later.
    QSet<Key> keys;
    keys.reserve(qsizetype(entries_.size()));
    for (const Entry &e : entries_)
        keys.insert(e.key);
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (!keys.contains(it.key()) || !*it) {
            if (*it) {
                (*it)->hide();
                (*it)->deleteLater();
            }
            it = rows_.erase(it);
        } else {
            ++it;
        }
    }
    for (const Entry &e : entries_)
        if (const auto it = rows_.constFind(e.key); it != rows_.constEnd())
            (*it)->setThought(e.thought);

    probeWidth_ = -1;
    if (measuredWidth_ >= 0)
        measure(measuredWidth_);
    updateGeometry();
    placeRows();
}

void ThoughtList::measure(int width)
{
    if (width != measuredWidth_)
        for (Entry &e : entries_)
            e.height = -1;
    measuredWidth_ = width;
    int y = 0;
    for (Entry &e : entries_) {
        if (e.height < 0)
            e.height = heightOf(e, width);
        e.top = y;
        y += e.height + kSpacing;
    }
    totalHeight_ = entries_.empty() ? 0 : y - kSpacing;
}

int ThoughtList::heightForWidth(int width) const
{
    if (width == measuredWidth_)
        return totalHeight_;
    if (width == probeWidth_)
        return probeHeight_;
    // Layouts ask at widths that are not (yet) the list's own; measured once per width.
    int y = 0;
    for (Entry &e : entries_)
        y += heightOf(e, width) + kSpacing;
    probeWidth_ = width;
    probeHeight_ = entries_.empty() ? 0 : y - kSpacing;
    return probeHeight_;
}

int ThoughtList::heightOf(Entry &entry, int width) const
{
    if (entry.naturalWidth < 0)
        entry.naturalWidth = ThoughtText::naturalWidth(entry.thought.text);
    return ThoughtRow::heightFor(entry.thought.text, width, entry.naturalWidth);
}

QSize ThoughtList::sizeHint() const
{
    const int width = 600;
    return {width, heightForWidth(width)};
}

void ThoughtList::resizeEvent(QResizeEvent *)
{
    if (width() != measuredWidth_)
        measure(width());
    placeRows();
}

bool ThoughtList::eventFilter(QObject *watched, QEvent *event)
{
    if (scrollArea_ && watched == scrollArea_->viewport() && event->type() == QEvent::Resize)
        placeRows();
    return QWidget::eventFilter(watched, event);
}

void ThoughtList::placeRows()
{
    if (placing_ || measuredWidth_ < 0)
        return;
    placing_ = true;
    // The visible band in the list's coordinates, widened by a little more than a wheel
    // step above and below so scrolling finds its rows ready.
    int top = 0;
    int bottom = height();
    if (scrollArea_) {
        const QWidget *viewport = scrollArea_->viewport();
        if (viewport->isAncestorOf(this)) {
            const QPoint origin = mapFrom(viewport, QPoint(0, 0));
            top = origin.y() - kBuildMargin;
            bottom = origin.y() + viewport->height() + kBuildMargin;
        }
    }
    const auto first = std::partition_point(entries_.begin(), entries_.end(),
                                            [top](const Entry &e) { return e.top + e.height < top; });
    QSet<Key> wanted;
    for (auto it = first; it != entries_.end() && it->top <= bottom; ++it) {
        wanted.insert(it->key);
        QPointer<ThoughtRow> &row = rows_[it->key];
        if (!row) {
            row = new ThoughtRow(data_, it->thought, this);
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
            ++it;
        }
    }
    for (const Entry &e : entries_)
        if (const auto it = rows_.constFind(e.key); it != rows_.constEnd())
            (*it)->setGeometry(0, e.top, width(), e.height);
    placing_ = false;
}

ThoughtRow *ThoughtList::rowAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return rows_.value(entries_[size_t(index)].key);
}

ThoughtRow *ThoughtList::rowFor(const QUuid &id) const { return rows_.value(Key{id, 0}); }
