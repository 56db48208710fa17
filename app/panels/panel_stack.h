#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>

class MovablePanel;
class QScreen;
class QWidget;

// The floating panels of one program and the windows whose band the usable areas leave out
// (the status strip). It places the shown panels again when one of those windows appears,
// moves, changes or goes, and raises them in the order of their levels; whatever must stay
// above the panels (the shields) listens to raised().
//
// The delegate makes one and hands it to every panel; the stack outlives its panels.
class PanelStack : public QObject {
    Q_OBJECT
public:
    PanelStack() = default;

    // A panel joins on being made and leaves on being taken apart (MovablePanel does both).
    void add(MovablePanel *panel);
    void remove(MovablePanel *panel);
    const QList<MovablePanel *> &panels() const { return panels_; }

    // The usable areas of the screens, primary first, in the placement plane: each screen's
    // work area, as the main window and the dialogs read it (platform::workArea), without
    // the bands of the windows the panels keep clear of.
    QList<QRectF> usableAreas() const;
    // The primary screen first, then the others in the system's order.
    static QList<QScreen *> orderedScreens();
    // The primary screen's frame, empty without screens.
    static QRectF primaryGeometry();

    // A window standing in for the desktop's menu bar (the status strip): while it is shown
    // the usable areas leave out its band, as the desktop leaves out a menu bar, and every
    // panel is placed again when it appears or goes.
    void keepClearOf(QWidget *window);
    // Places every shown panel again (see MovablePanel::placeOnScreen).
    void placeAll();
    // Brings every shown panel forward again, in the order of their levels (after something
    // that covered them, such as a shield, has gone), then says so with raised().
    void raiseShown();

signals:
    // Every shown panel has just been raised.
    void raised();

protected:
    // Places every panel again once a window whose band they leave out shows, hides, moves
    // or changes its size or state: the window manager places a window after it shows. One
    // placing for all that happened at once.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeAllSoon();

    QList<MovablePanel *> panels_;
    QList<QPointer<QWidget>> clearOfWindows_;
    bool placePending_ = false;
};
