#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <optional>

class QScreen;
class QWidget;

// Keeps a top-level window inside the work area of its screen (the screen without the
// desktop's panels and our own strip), frame and title bar included, and gives it back the
// place, size and state it had when it was hidden.
class WindowPlace : public QObject {
    Q_OBJECT
public:
    // `content` is the size the window opens at; `pageMinimum` the smallest size of its
    // central widget where the work area holds it.
    WindowPlace(QWidget *window, QSize content, QSize pageMinimum, QObject *parent = nullptr);

    // Where a window goes in `area`: its content as large as `content` but no larger than
    // the area holds with the frame's margins around it, the frame inside the area. The
    // frame's top-left corner is kept at `frameAt` as far as the area allows, else the frame
    // is centred. Gives the content's rectangle.
    static QRect fit(const QRect &area, const QMargins &frame, const QSize &content,
                     std::optional<QPoint> frameAt = std::nullopt);
    // The central widget's minimum where the area is smaller than it: what the area holds
    // once the frame's margins and `chrome` (what the window draws around that widget) are
    // taken out.
    static QSize pageMinimum(const QRect &area, const QMargins &frame, const QSize &chrome, const QSize &minimum);

    // A new window, before it is first shown: centred on the primary screen.
    void placeNew();
    // A new window that belongs to `anchor`'s window, as it is first shown: centred on that
    // window, inside the work area of its screen (the primary screen without one).
    void placeOver(QWidget *anchor);
    // Before the window is hidden or its native window is made again.
    void keep();
    // Before the window shows again: the kept place, size and state, inside the work area.
    void restore();
    // The window's minimum gives way to a small work area; call once its central widget is in.
    void limitPage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Kept {
        QRect normal; // the content, in screen coordinates, outside any maximised state
        Qt::WindowStates state;
    };

    QScreen *screenFor(const QRect &rect) const;
    QMargins frameMargins();
    QSize chrome() const;
    void limitPageTo(const QRect &area);
    void apply(const QRect &content);
    // The shown window, moved and shrunk back into the work area when it lies outside.
    void keepInside();
    void watchFirstFrame();

    QPointer<QWidget> window_;
    QSize content_;
    QSize pageMinimum_;
    // The frame's margins as last seen: a hidden or new native window has none yet.
    QMargins margins_;
    std::optional<Kept> kept_;
    bool checkWhenExposed_ = false;
};
