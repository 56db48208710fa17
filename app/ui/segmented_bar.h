#pragma once

#include "app/ui/binding.h"
#include "app/ui/themed_label.h"

#include <QAbstractButton>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

// A capsule that picks one value out of a short fixed list: the selected option is an
// ink pill with inverse semibold text, the others bare ink text. It keeps no value of
// its own: it reads the selection through its binding each time it paints, and a click
// writes the clicked option, also when it is already selected. Its owner calls
// refresh() when the bound value changes elsewhere; titles are taken afresh on every
// paint, so a change of language needs nothing. The width is the owner's to give.
class SegmentedBar : public QWidget {
    Q_OBJECT
public:
    template <typename T>
    static SegmentedBar *make(QList<T> options, Binding<T> selection, std::function<QString(const T &)> title,
                              QWidget *parent = nullptr)
    {
        auto *bar = new SegmentedBar(parent);
        bar->count_ = int(options.size());
        bar->title_ = [options, title](int i) { return title(options.at(i)); };
        bar->isSelected_ = [options, get = selection.get](int i) { return options.at(i) == get(); };
        bar->select_ = [options, set = selection.set](int i) { set(options.at(i)); };
        bar->buildSegments();
        bar->refresh();
        return bar;
    }

    int count() const { return count_; }
    QString title(int index) const { return title_(index); }
    bool isSelected(int index) const { return isSelected_(index); }
    // The index of the selected segment; -1 when the value equals no option.
    int selectedIndex() const;
    // Where segment `index` is drawn (and takes clicks), in widget coordinates.
    QRectF segmentRect(int index) const;
    // Presses a segment as a click does.
    void press(int index);
    void refresh();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr double kInset = 4;
    static constexpr double kGap = 2;
    static constexpr double kSegmentHeight = 40;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    explicit SegmentedBar(QWidget *parent);
    int segmentAt(const QPointF &pos) const;
    void buildSegments();
    void placeSegments();

    int count_ = 0;
    int pressed_ = -1;
    int announced_ = -1;
    bool keyboardFocus_ = false;
    QList<QAbstractButton *> segments_;
    std::function<QString(int)> title_;
    std::function<bool(int)> isSelected_;
    std::function<void(int)> select_;
    // The layouts ask for the size hint many times; the titles are measured again only when
    // they changed.
    mutable QStringList hintTitles_;
    mutable QSize hint_;
};
