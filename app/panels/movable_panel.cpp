/*
 * Keeps a frameless window at a remembered place and lets the user drag it. A left press stores
 * the grab point, moves shift the window, and the release fits the new place onto the usable areas
 * and saves it. Places are stored and fitted in a plane whose y grows upward, and moveToPlane()
 * converts them back to window coordinates. The settings key includes the arrangement of screens,
 * so each arrangement has its own place.
 */
#include "app/panels/movable_panel.h"

#include "app/panels/panel_parts.h"
#include "app/panels/panel_stack.h"
#include "core/panel_placement.h"
#include "platform/panel_windows.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QRegion>
#include <QScreen>
#include <QSettings>
#include <cmath>

MovablePanel::MovablePanel(PanelStack &stack, const QSize &size, const QString &placeName, bool canTakeKeyboard,
                           QSettings &settings, FirstPlace firstPlace, platform::PanelWindows &windows, int level)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | (canTakeKeyboard ? Qt::WindowFlags() : Qt::WindowDoesNotAcceptFocus)),
      stack_(&stack), placeName_(placeName), canTakeKeyboard_(canTakeKeyboard), settings_(settings),
      firstPlace_(std::move(firstPlace)), windows_(windows), level_(level)
{
    setObjectName(placeName);
    setFixedSize(size);
    // The window flag above keeps the panel from accepting focus; this attribute also keeps
    // showing it from activating it.
    if (!canTakeKeyboard)
        setAttribute(Qt::WA_ShowWithoutActivating);
    // The content has rounded corners, and without a translucent window the area outside them
    // would be filled.
    setAttribute(Qt::WA_TranslucentBackground);
    stack.add(this);
}

MovablePanel::~MovablePanel()
{
    if (stack_)
        stack_->remove(this);
}

QString MovablePanel::arrangementKey() const
{
    QList<QRectF> frames;
    const QRectF primary = PanelStack::primaryGeometry();
    // Frames are taken relative to the primary screen, so choosing another primary can change the
    // key even when no screen has moved.
    for (QScreen *screen : PanelStack::orderedScreens())
        frames.append(PanelPlacement::fromScreen(screen->geometry(), primary));
    return PanelPlacement::arrangementKey(frames);
}

QString MovablePanel::placeKey() const
{
    return QStringLiteral("panelPlace.") + placeName_ + QLatin1Char('.') + arrangementKey();
}

// On a primary screen 1080 high at 0,0, a panel 86 high at window position (24, 16) has the plane
// origin (24, 978), since 1080 - 16 - 86 = 978.
QPointF MovablePanel::planeOrigin() const
{
    return PanelPlacement::fromScreenOrigin(pos(), size(), PanelStack::primaryGeometry());
}

void MovablePanel::moveToPlane(QPointF origin)
{
    const QPointF topLeft = PanelPlacement::toScreenOrigin(origin, size(), PanelStack::primaryGeometry());
    // Fitted origins lie on a screen, so they are small enough for window coordinates.
    move(int(std::lround(topLeft.x())), int(std::lround(topLeft.y())));
}

void MovablePanel::placeOnScreen()
{
    const QList<QRectF> areas = stack_->usableAreas();
    if (areas.isEmpty())
        return;
    // The place the user left it at wins, fitted onto the screens of now; the stored text
    // stays as it was.
    const QVariant stored = settings_.value(placeKey());
    if (stored.isValid()) {
        const QPointF saved = PanelPlacement::pointFromText(stored.toString());
        if (const std::optional<QPointF> fitted = PanelPlacement::origin(saved, QSizeF(size()), areas)) {
            moveToPlane(*fitted);
            return;
        }
    }
    // Otherwise the panel's own first place on the first screen, as it is given.
    moveToPlane(firstPlace_(areas.first(), QSizeF(size())));
}

void MovablePanel::dragEnded()
{
    // The fitted place is stored, not the raw drop point. If no place can be fitted, the panel
    // goes back to its remembered or first place and nothing is written.
    const std::optional<QPointF> fitted = PanelPlacement::origin(planeOrigin(), size(), stack_->usableAreas());
    if (!fitted) {
        placeOnScreen();
        return;
    }
    moveToPlane(*fitted);
    settings_.setValue(placeKey(), PanelPlacement::pointText(*fitted));
    settings_.sync();
}

void MovablePanel::showPanel()
{
    // The mark is applied before show() and again each time the panel comes back from hidden; a
    // panel already on screen is only raised.
    if (!isVisible())
        windows_.markFloating(this);
    show();
    stack_->raiseShown();
}

void MovablePanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    grabPoint_ = event->position();
    event->accept();
}

void MovablePanel::mouseMoveEvent(QMouseEvent *event)
{
    if (!grabPoint_)
        return;
    // The grab point is relative to the window, so subtracting it keeps the same spot under the
    // pointer. Grabbed at (30, 20) with the pointer at (500, 300), the window moves to (470, 280).
    const QPointF origin = event->globalPosition() - *grabPoint_;
    move(int(std::lround(origin.x())), int(std::lround(origin.y())));
    event->accept();
}

void MovablePanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !grabPoint_)
        return;
    grabPoint_.reset();
    event->accept();
    // A press and release without any movement ends here too, so a plain click also fits and
    // stores the place.
    dragEnded();
}

void MovablePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Without a compositor transparent corners would show black on X: cut them off instead.
    // The content then paints its edge to agree with the cut (panelParts::paintPanelBackground).
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !windows_.hasCompositor()) {
        setMask(panelParts::panelCut(size()));
    } else {
        clearMask();
    }
}
