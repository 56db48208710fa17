#pragma once

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <optional>

class QSettings;

namespace platform {
class PanelWindows;
}

// A small frameless panel above normal windows on every desktop, left out of the taskbar.
// Its content draws everything; a press wherever no control takes it drags the panel, and
// the place it is left at is remembered per panel and per arrangement of screens.
//
// Places are worked out in the placement plane (y up, the primary screen's bottom-left at
// 0,0) and converted to window coordinates only when the panel moves.
class MovablePanel : public QWidget {
    Q_OBJECT
public:
    // The origin for a panel without a usable remembered place, from the usable area of
    // the first screen and the panel size, in the placement plane.
    using FirstPlace = std::function<QPointF(const QRectF &usable, const QSizeF &size)>;

    MovablePanel(const QSize &size, const QString &placeName, bool canTakeKeyboard, QSettings &settings,
                 FirstPlace firstPlace, platform::PanelWindows &windows, int level);
    ~MovablePanel() override;

    const QString &placeName() const { return placeName_; }
    bool canTakeKeyboard() const { return canTakeKeyboard_; }
    // Higher levels stay above lower ones.
    int level() const { return level_; }

    // The remembered place for the current screens, fitted onto them, else the first place.
    // Without screens the panel stays where it is.
    void placeOnScreen();
    // Shows the panel (or brings it forward) without taking the keyboard, and restores the
    // stacking order of every panel.
    void showPanel();

    // A smaller form the panel can take where its full form would cover the main window.
    // Every placing decides the form again, at a first place and at a remembered one alike:
    // the compact form only where the full one cannot stand clear of the main window (the
    // Importance::window areas) or another panel and the compact form covers less, by the
    // order of importance; otherwise the full form. The form is never remembered; a drag
    // keeps the form the panel has until the next placing. `onForm` is told each time the
    // form changes (true: compact), after the panel took its size.
    void setCompactForm(const QSize &size, std::function<void(bool compact)> onForm);
    bool isCompact() const { return compact_; }

    // The settings key of the moment: "panelPlace.", the name, ".", the arrangement key.
    // (Forms once stored beside it under "panelForm." are left unread.)
    QString placeKey() const;
    // The usable areas of the screens, primary first, in the placement plane: each screen's
    // work area, as the main window and the dialogs read it (platform::workArea), without
    // the bands of the windows the panels keep clear of.
    static QList<QRectF> usableAreas();

    // A window standing in for the desktop's menu bar (the status strip): while it is shown
    // the usable areas leave out its band, as the desktop leaves out a menu bar, and every
    // panel is placed again when it appears or goes.
    static void keepClearOf(QWidget *window);
    // How much it matters that a first place keeps clear of something: where no place is
    // clear of all, the one that covers least of the first, then of the next. A backdrop's
    // clock and controls come before the rest of its column.
    enum class Importance { window = 0, windowHead = 1, controls = 2, column = 3 };
    // Something on the desktop the first places keep clear of (the main window, a
    // backdrop's column): while `window` is shown, `areas` says what of it to keep clear of,
    // in global coordinates. Every shown panel without a remembered place moves off it when
    // it appears, moves, changes its size or state and goes. One window may give areas of
    // each importance.
    static void keepClearOfAreas(QWidget *window, std::function<QList<QRect>()> areas,
                                 Importance importance = Importance::column);
    // The main window: first places keep clear of its frame while it is shown and, where
    // nothing is clear of it (on a small screen, maximised), of its head (the title bar and
    // the first lines of its page), its foot (the page's way on, such as End session), its
    // rail of tabs (a child named "tabRail") and what its page marks to keep in sight
    // (keptInSight::mark: the headline and the card).
    static void keepClearOfMainWindow(QWidget *window);
    static constexpr int kMainWindowHead = 120;
    static constexpr int kMainWindowFoot = 96;
    // Places every shown panel again (see placeOnScreen).
    static void placeAll();

    // Space between panels, and between a panel and a window it keeps clear of; a first
    // place keeps as much from the screen's edges.
    static constexpr double kGap = 16;
    // The panel's origin in the placement plane.
    QPointF planeOrigin() const;

    // Brings every shown panel forward again, in the order of their levels (after something
    // that covered them, such as a shield, has gone). After any raise of the panels,
    // PanelStack::shared() says so.
    static void raiseShown();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void dragEnded();
    void moveToPlane(QPointF origin);
    void takeForm(bool compact);
    QString arrangementKey() const;
    static void restack();

    QString placeName_;
    bool canTakeKeyboard_;
    QSettings &settings_;
    FirstPlace firstPlace_;
    platform::PanelWindows &windows_;
    int level_;
    std::optional<QPointF> grabPoint_;
    QSize fullSize_;
    QSize compactSize_; // invalid: no compact form
    std::function<void(bool)> onForm_;
    bool compact_ = false;
};
