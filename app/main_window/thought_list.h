#pragma once

#include "app/main_window/thought_row.h"
#include "app/main_window/thought_text.h"
#include "core/thought.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <vector>

class AppData;
class QScrollArea;

// The thoughts as a column of rows, 8 apart, in the list's order. Rows are built only
// near the visible part of the scrolling area, however many thoughts there are, and only
// those rows have their texts laid out; every other thought takes a height guessed from
// its length until it comes near the view. When a guess is corrected above the view the
// view moves with it, so the rows on screen stay where they are. A row belongs to its
// thought's id: when the list changes around it, it keeps its widget, its state and its
// focus.
class ThoughtList : public QWidget {
    Q_OBJECT
public:
    ThoughtList(AppData &data, QScrollArea *scrollArea, QWidget *parent = nullptr);

    // Brings the rows up to date with AppData.thoughts.
    void sync();

    // The built row of the thought at a position of the list; null when not built.
    ThoughtRow *rowAt(int index) const;
    int builtRowCount() const { return int(rows_.size()); }
    int count() const { return int(entries_.size()); }
    // How many thoughts have their texts laid out at the list's width; the others have a
    // guessed height.
    int measuredCount() const;
    // Where the thought at a position of the list starts, in the list's coordinates.
    int rowTop(int index) const;

    static constexpr int kSpacing = 8;
    // How far beyond the visible part rows are built.
    static constexpr int kBuildMargin = 240;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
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
        ThoughtText::Outline outline;
        double naturalWidth = -1; // of the text on one line, -1 when not measured
        int height = 0;           // at measuredWidth_: laid out when `exact`, else guessed
        bool exact = false;
        // The laid-out height at one other width, for a width the list returns to (the
        // scroll bar coming and going); -1 when none.
        int otherWidth = -1;
        int otherHeight = 0;
        int top = 0;
    };

    // What keeps the view still while heights change: nothing while the list's top is in
    // view, the end of the list when the view is at the end, else a row at the view's top
    // and how far into it the view begins.
    struct Anchor {
        enum class Mode { none, row, end };
        Mode mode = Mode::none;
        Key key;
        int offset = 0;
    };

    void measure(int width);
    void measureExactly(size_t index);
    int estimate(const Entry &entry, int width) const;
    void relayout(size_t from = 0);
    // Lays out the rows that meet [top, bottom] and, if any height changed, moves the
    // rows below; true when something changed.
    bool measureBand(int top, int bottom);
    void placeRows();
    void dropMeasures();

    bool inScrollArea() const;
    // The top of the visible part in the list's coordinates.
    int visibleTop() const;
    void captureAnchor();
    void restoreAnchor();
    void scrolled();
    void setScrollValue(int value);

    AppData &data_;
    QScrollArea *scrollArea_;
    // The thoughts as last shown; entries_ and the rows follow it position by position.
    QList<Thought> synced_;
    std::vector<Entry> entries_;
    QHash<Key, int> index_;
    QHash<Key, QPointer<ThoughtRow>> rows_;
    Anchor anchor_;
    int measuredWidth_ = -1;
    int totalHeight_ = 0;
    int announcedHeight_ = -1;
    // The last total asked for at another width than the measured one.
    mutable int probeWidth_ = -1;
    mutable int probeHeight_ = 0;
    bool placing_ = false;
    bool scrolling_ = false;
};
