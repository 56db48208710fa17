#pragma once

#include "core/thought.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <vector>

class AppData;
class QScrollArea;
class ThoughtRow;

// The thoughts as a column of rows, 8 apart, in the list's order. Rows are built only
// near the visible part of the scrolling area, however many thoughts there are; every
// other thought takes only its measured height. A row belongs to its thought's id: when
// the list changes around it, it keeps its widget, its state and its focus.
class ThoughtList : public QWidget {
    Q_OBJECT
public:
    ThoughtList(AppData &data, QScrollArea *scrollArea, QWidget *parent = nullptr);

    // Brings the rows up to date with AppData.thoughts.
    void sync();

    // The built row of the thought at a position of the list; null when not built.
    ThoughtRow *rowAt(int index) const;
    // The built row of the first thought with the id; null when not built.
    ThoughtRow *rowFor(const QUuid &id) const;
    int builtRowCount() const { return int(rows_.size()); }
    int count() const { return int(entries_.size()); }

    static constexpr int kSpacing = 8;
    // How far beyond the visible part rows are built.
    static constexpr int kBuildMargin = 240;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Two thoughts with one id (a damaged file) still get a row each: the n-th
    // occurrence of an id is its own key.
    struct Key {
        QUuid id;
        int occurrence = 0;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed) { return qHashMulti(seed, key.id, key.occurrence); }

    struct Entry {
        Key key;
        Thought thought;
        double naturalWidth = -1; // of the text on one line, -1 when not measured
        int height = -1;          // at measuredWidth_, -1 when not measured
        int top = 0;
    };

    void measure(int width);
    int heightOf(Entry &entry, int width) const;
    void placeRows();

    AppData &data_;
    QScrollArea *scrollArea_;
    // Mutable: heights asked for at other widths still learn each text's width.
    mutable std::vector<Entry> entries_;
    QHash<Key, QPointer<ThoughtRow>> rows_;
    int measuredWidth_ = -1;
    int totalHeight_ = 0;
    // The last total asked for at another width than the measured one.
    mutable int probeWidth_ = -1;
    mutable int probeHeight_ = 0;
    bool placing_ = false;
};
