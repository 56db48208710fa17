#include "app/panels/movable_panel.h"

#include "core/panel_placement.h"
#include "platform/panel_windows.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QSettings>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kCornerRadius = 20;

QList<MovablePanel *> &allPanels()
{
    static QList<MovablePanel *> panels;
    return panels;
}

std::function<void()> &afterRaiseHook()
{
    static std::function<void()> hook;
    return hook;
}

// The primary screen first, then the others in the system's order.
QList<QScreen *> orderedScreens()
{
    QList<QScreen *> screens = QGuiApplication::screens();
    if (QScreen *primary = QGuiApplication::primaryScreen()) {
        screens.removeAll(primary);
        screens.prepend(primary);
    }
    return screens;
}

QRectF primaryGeometry()
{
    QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? QRectF(primary->geometry()) : QRectF();
}

} // namespace

MovablePanel::MovablePanel(const QSize &size, const QString &placeName, bool canTakeKeyboard, QSettings &settings,
                           FirstPlace firstPlace, platform::PanelWindows &windows, int level)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | (canTakeKeyboard ? Qt::WindowFlags() : Qt::WindowDoesNotAcceptFocus)),
      placeName_(placeName),
      canTakeKeyboard_(canTakeKeyboard),
      settings_(settings),
      firstPlace_(std::move(firstPlace)),
      windows_(windows),
      level_(level)
{
    setObjectName(placeName);
    setFixedSize(size);
    if (!canTakeKeyboard)
        setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    allPanels().append(this);
}

MovablePanel::~MovablePanel() { allPanels().removeAll(this); }

void MovablePanel::setAfterRaise(std::function<void()> hook) { afterRaiseHook() = std::move(hook); }

QString MovablePanel::placeKey() const
{
    QList<QRectF> frames;
    const QRectF primary = primaryGeometry();
    for (QScreen *screen : orderedScreens())
        frames.append(PanelPlacement::fromScreen(screen->geometry(), primary));
    return QStringLiteral("panelPlace.") + placeName_ + QLatin1Char('.') + PanelPlacement::arrangementKey(frames);
}

QList<QRectF> MovablePanel::usableAreas()
{
    QList<QRectF> areas;
    const QRectF primary = primaryGeometry();
    for (QScreen *screen : orderedScreens())
        areas.append(PanelPlacement::fromScreen(screen->availableGeometry(), primary));
    return areas;
}

QPointF MovablePanel::planeOrigin() const
{
    return PanelPlacement::fromScreenOrigin(pos(), size(), primaryGeometry());
}

void MovablePanel::moveToPlane(QPointF origin)
{
    const QPointF topLeft = PanelPlacement::toScreenOrigin(origin, size(), primaryGeometry());
    // Fitted origins lie on a screen, so they are small enough for window coordinates.
    move(int(std::lround(topLeft.x())), int(std::lround(topLeft.y())));
}

void MovablePanel::placeOnScreen()
{
    const QList<QRectF> areas = usableAreas();
    if (areas.isEmpty())
        return;
    const QVariant stored = settings_.value(placeKey());
    if (stored.isValid()) {
        const QPointF saved = PanelPlacement::pointFromText(stored.toString());
        if (const std::optional<QPointF> fitted = PanelPlacement::origin(saved, size(), areas)) {
            moveToPlane(*fitted);
            return;
        }
    }
    moveToPlane(firstPlace_(areas.first(), size()));
}

void MovablePanel::dragEnded()
{
    const std::optional<QPointF> fitted = PanelPlacement::origin(planeOrigin(), size(), usableAreas());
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
    if (!isVisible())
        windows_.markFloating(this);
    show();
    restack();
}

void MovablePanel::restack()
{
    QList<MovablePanel *> panels = allPanels();
    std::stable_sort(panels.begin(), panels.end(),
                     [](const MovablePanel *a, const MovablePanel *b) { return a->level_ < b->level_; });
    for (MovablePanel *panel : panels)
        if (panel->isVisible())
            panel->raise();
    if (afterRaiseHook())
        afterRaiseHook()();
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
    dragEnded();
}

void MovablePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Without a compositor transparent corners would show black on X: cut them off instead.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !windows_.hasCompositor()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    } else {
        clearMask();
    }
}
