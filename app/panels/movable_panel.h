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

class PanelStack;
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

    // The panel joins `stack` until it is taken apart.
    MovablePanel(PanelStack &stack, const QSize &size, const QString &placeName, bool canTakeKeyboard,
                 QSettings &settings, FirstPlace firstPlace, platform::PanelWindows &windows, int level);
    ~MovablePanel() override;

    const QString &placeName() const { return placeName_; }
    bool canTakeKeyboard() const { return canTakeKeyboard_; }
    // Higher levels stay above lower ones.
    int level() const { return level_; }

    // The remembered place for the current screens, fitted onto them, else the first place.
    // Without screens the panel stays where it is.
    void placeOnScreen();
    // Shows the panel (or brings it forward) without taking the keyboard, and restores the
    // stacking order of every panel of its stack.
    void showPanel();

    // The settings key of the moment: "panelPlace.", the name, ".", the arrangement key.
    // (Forms once stored beside it under "panelForm." by earlier versions are left unread.)
    QString placeKey() const;
    // The panel's origin in the placement plane.
    QPointF planeOrigin() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void dragEnded();
    void moveToPlane(QPointF origin);
    QString arrangementKey() const;

    // A panel whose removal was put off (deleteLater) may go after its stack.
    QPointer<PanelStack> stack_;
    QString placeName_;
    bool canTakeKeyboard_;
    QSettings &settings_;
    FirstPlace firstPlace_;
    platform::PanelWindows &windows_;
    int level_;
    std::optional<QPointF> grabPoint_;
};
