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
#include <algorithm>
#include <cmath>


MovablePanel::MovablePanel(PanelStack &stack, const QSize &size, const QString &placeName, bool canTakeKeyboard,
                           QSettings &settings, FirstPlace firstPlace, platform::PanelWindows &windows, int level)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | (canTakeKeyboard ? Qt::WindowFlags() : Qt::WindowDoesNotAcceptFocus)),
      stack_(&stack),
      placeName_(placeName),
      canTakeKeyboard_(canTakeKeyboard),
      settings_(settings),
      firstPlace_(std::move(firstPlace)),
      windows_(windows),
      level_(level),
      fullSize_(size)
{
    setObjectName(placeName);
    setFixedSize(size);
    if (!canTakeKeyboard)
        setAttribute(Qt::WA_ShowWithoutActivating);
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
    for (QScreen *screen : PanelStack::orderedScreens())
        frames.append(PanelPlacement::fromScreen(screen->geometry(), primary));
    return PanelPlacement::arrangementKey(frames);
}

QString MovablePanel::placeKey() const
{
    return QStringLiteral("panelPlace.") + placeName_ + QLatin1Char('.') + arrangementKey();
}

void MovablePanel::setCompactForm(const QSize &size, std::function<void(bool compact)> onForm)
{
    compactSize_ = size;
    onForm_ = std::move(onForm);
    if (compact_ && !size.isValid())
        takeForm(false);
}

void MovablePanel::takeForm(bool compact)
{
    compact = compact && compactSize_.isValid();
    if (compact == compact_)
        return;
    compact_ = compact;
    setFixedSize(compact ? compactSize_ : fullSize_);
    if (onForm_)
        onForm_(compact);
}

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
    // What a place keeps clear of: a panel already shown (on a short screen they can meet)
    // and, where it can help it, the main window; then what is to stay in sight (the main
    // window's title bar, a backdrop's clock and quote), each in its order. A first place
    // is chosen away from them; at a remembered one they decide only the form.
    using Importance = PanelStack::Importance;
    QList<QList<QRectF>> keep(int(Importance::column) + 1);
    for (MovablePanel *other : stack_->panels())
        if (other != this && other->isVisible())
            keep[0].append(QRectF(other->planeOrigin(), QSizeF(other->size())));
    const QList<QRectF> shown = keep[0];
    const QRectF primary = PanelStack::primaryGeometry();
    QList<QRectF> windows;
    for (const PanelStack::Area &a : stack_->areasToKeepClearOf()) {
        const QRectF area = PanelPlacement::fromScreen(QRectF(a.rect), primary);
        keep[int(a.importance)].append(area);
        if (a.importance == Importance::window)
            windows.append(area);
    }
    // What of a backdrop a window stands over wholly is out of sight already.
    for (const Importance under : {Importance::controls, Importance::column})
        keep[int(under)].removeIf([&](const QRectF &r) {
            return std::any_of(windows.cbegin(), windows.cend(), [&](const QRectF &w) { return w.contains(r); });
        });
    // Where no place is clear of the main window, how much of it a place covers decides
    // nothing (a point more or less of the window's frame would): its head, its rail, what
    // its page keeps in sight and the rest do.
    QList<QList<QRectF>> overWindow = keep;
    overWindow[int(Importance::window)] = shown;
    // The form is decided at every place and never kept: the compact one only where the full
    // one covers a panel or the main window and the compact one, at its own place, covers less.
    const auto take = [&](QPointF full, std::optional<QPointF> compact) {
        const QList<double> fullCovers = PanelPlacement::covers(QRectF(full, QSizeF(fullSize_)), keep, kGap);
        if (compact && compactSize_.isValid() && fullCovers.first() > 0
            && PanelPlacement::covers(QRectF(*compact, QSizeF(compactSize_)), keep, kGap) < fullCovers) {
            takeForm(true);
            moveToPlane(*compact);
            return;
        }
        takeForm(false);
        moveToPlane(full);
    };
    const QVariant stored = settings_.value(placeKey());
    if (stored.isValid()) {
        const QPointF saved = PanelPlacement::pointFromText(stored.toString());
        if (const std::optional<QPointF> full = PanelPlacement::origin(saved, QSizeF(fullSize_), areas)) {
            take(*full, compactSize_.isValid() ? PanelPlacement::origin(saved, QSizeF(compactSize_), areas) : std::nullopt);
            return;
        }
    }
    const auto firstAt = [&](const QSizeF &size) {
        const QPointF wanted = PanelPlacement::apart(firstPlace_(areas.first(), size), size, areas.first(), shown, kGap);
        const QPointF at = PanelPlacement::awayFrom(wanted, size, areas.first(), keep, kGap, kGap);
        if (PanelPlacement::covers(QRectF(at, size), keep, kGap).first()
            == PanelPlacement::covers(QRectF(at, size), overWindow, kGap).first())
            return at;
        return PanelPlacement::awayFrom(wanted, size, areas.first(), overWindow, kGap, kGap);
    };
    take(firstAt(QSizeF(fullSize_)), compactSize_.isValid() ? std::optional(firstAt(QSizeF(compactSize_))) : std::nullopt);
}

void MovablePanel::dragEnded()
{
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
    // The content then paints its edge to agree with the cut (panelParts::paintPanelBackground).
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !windows_.hasCompositor()) {
        setMask(panelParts::panelCut(size()));
    } else {
        clearMask();
    }
}
