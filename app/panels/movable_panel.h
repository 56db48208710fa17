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

    // A smaller form the panel can take where its full form would cover the main window.
    // Every placing decides the form again, at a first place and at a remembered one alike:
    // the compact form only where the full one cannot stand clear of the main window (its
    // stack's Importance::window areas) or another panel and the compact form covers less, by
    // the order of importance; otherwise the full form. The form is never remembered; a drag
    // keeps the form the panel has until the next placing. `onForm` is told each time the
    // form changes (true: compact), after the panel took its size.
    void setCompactForm(const QSize &size, std::function<void(bool compact)> onForm);
    bool isCompact() const { return compact_; }

    // The settings key of the moment: "panelPlace.", the name, ".", the arrangement key.
    // (Forms once stored beside it under "panelForm." are left unread.)
    QString placeKey() const;
    // Space between panels, and between a panel and a window it keeps clear of; a first
    // place keeps as much from the screen's edges.
    static constexpr double kGap = 16;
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
    void takeForm(bool compact);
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
    QSize fullSize_;
    QSize compactSize_; // invalid: no compact form
    std::function<void(bool)> onForm_;
    bool compact_ = false;
};
