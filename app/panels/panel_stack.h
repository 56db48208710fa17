#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <functional>

class MovablePanel;
class QScreen;
class QWidget;

// The floating panels of one program and what they keep clear of: the windows whose band
// the usable areas leave out (the status strip), and the windows whose areas a first place
// keeps clear of (the main window, a backdrop's column). It places the shown panels again
// when one of those windows appears, moves, changes or goes, and raises them in the order
// of their levels; whatever must stay above the panels (the shields) listens to raised().
//
// The delegate makes one and hands it to every panel; the stack outlives its panels.
class PanelStack : public QObject {
    Q_OBJECT
public:
    PanelStack() = default;

    // How much it matters that a first place keeps clear of something: where no place is
    // clear of all, the one that covers least of the first, then of the next. A backdrop's
    // clock and controls come before the rest of its column.
    enum class Importance { window = 0, windowHead = 1, controls = 2, column = 3 };
    // An area to keep clear of, in global coordinates.
    struct Area {
        QRect rect;
        Importance importance;
    };

    // A panel joins on being made and leaves on being taken apart (MovablePanel does both).
    void add(MovablePanel *panel);
    void remove(MovablePanel *panel);
    const QList<MovablePanel *> &panels() const { return panels_; }

    // The usable areas of the screens, primary first, in the placement plane: each screen's
    // work area, as the main window and the dialogs read it (platform::workArea), without
    // the bands of the windows the panels keep clear of.
    QList<QRectF> usableAreas() const;
    // What of the shown windows the first places keep clear of, as their areas say now.
    QList<Area> areasToKeepClearOf() const;
    // The primary screen first, then the others in the system's order.
    static QList<QScreen *> orderedScreens();
    // The primary screen's frame, empty without screens.
    static QRectF primaryGeometry();

    // A window standing in for the desktop's menu bar (the status strip): while it is shown
    // the usable areas leave out its band, as the desktop leaves out a menu bar, and every
    // panel is placed again when it appears or goes.
    void keepClearOf(QWidget *window);
    // Something on the desktop the first places keep clear of (the main window, a
    // backdrop's column): while `window` is shown, `areas` says what of it to keep clear of,
    // in global coordinates. Every shown panel without a remembered place moves off it when
    // it appears, moves, changes its size or state and goes. One window may give areas of
    // each importance.
    void keepClearOfAreas(QWidget *window, std::function<QList<QRect>()> areas,
                          Importance importance = Importance::column);
    // The main window: first places keep clear of its frame while it is shown and, where
    // nothing is clear of it (on a small screen, maximised), of its head (the title bar and
    // the first lines of its page), its foot (the page's way on, such as End session), its
    // rail of tabs (a child named "tabRail") and what its page marks to keep in sight
    // (keptInSight::mark: the headline and the card).
    void keepClearOfMainWindow(QWidget *window);
    static constexpr int kMainWindowHead = 120;
    static constexpr int kMainWindowFoot = 96;

    // Places every shown panel again (see MovablePanel::placeOnScreen).
    void placeAll();
    // Brings every shown panel forward again, in the order of their levels (after something
    // that covered them, such as a shield, has gone), then says so with raised().
    void raiseShown();

signals:
    // Every shown panel has just been raised.
    void raised();

protected:
    // Places every panel again once a window they keep clear of shows, hides, moves or
    // changes its size or state: the window manager places a window after it shows. One
    // placing for all that happened at once.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeAllSoon();

    // Windows whose areas the first places keep clear of, with what of each to keep clear of.
    struct ClearOfAreas {
        QPointer<QWidget> window;
        std::function<QList<QRect>()> areas;
        Importance importance;
    };

    QList<MovablePanel *> panels_;
    QList<QPointer<QWidget>> clearOfWindows_;
    QList<ClearOfAreas> clearOfAreas_;
    bool placePending_ = false;
};
