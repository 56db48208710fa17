/*
 * Keeps a list of floating panels and works out where they may stand and in which order they lie.
 * Events of a window passed to keepClearOf() reach eventFilter(), which asks placeAllSoon() for
 * one queued placeAll(); there each visible panel places itself. usableAreas() converts screens
 * and bars into one plane based on the primary screen's frame, so that the bars can be taken out
 * of the screens.
 */
#include "app/panels/panel_stack.h"

#include "app/panels/movable_panel.h"
#include "core/panel_placement.h"
#include "platform/work_area.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

void PanelStack::add(MovablePanel *panel)
{
    if (!panels_.contains(panel))
        panels_.append(panel);
}

void PanelStack::remove(MovablePanel *panel)
{
    panels_.removeAll(panel);
}

QList<QScreen *> PanelStack::orderedScreens()
{
    QList<QScreen *> screens = QGuiApplication::screens();
    if (QScreen *primary = QGuiApplication::primaryScreen()) {
        screens.removeAll(primary);
        screens.prepend(primary);
    }
    return screens;
}

QRectF PanelStack::primaryGeometry()
{
    QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? QRectF(primary->geometry()) : QRectF();
}

QList<QRectF> PanelStack::usableAreas() const
{
    const QRectF primary = primaryGeometry();
    QList<QRectF> bars;
    for (const QPointer<QWidget> &window : clearOfWindows_)
        if (window && window->isVisible())
            bars.append(PanelPlacement::fromScreen(window->frameGeometry(), primary));
    QList<QRectF> areas;
    // The areas come out in the order of orderedScreens(), so index 0 is the primary screen's when
    // there is one.
    for (QScreen *screen : orderedScreens())
        areas.append(PanelPlacement::clearOf(PanelPlacement::fromScreen(platform::workArea(screen), primary), bars));
    return areas;
}

void PanelStack::keepClearOf(QWidget *window)
{
    if (!window || clearOfWindows_.contains(window))
        return;
    // Windows destroyed since the last call left null pointers behind; they are dropped here.
    clearOfWindows_.removeAll(nullptr);
    clearOfWindows_.append(window);
    window->installEventFilter(this);
    placeAll();
}

void PanelStack::placeAll()
{
    // A hidden panel is placed when it is shown.
    for (MovablePanel *panel : std::as_const(panels_))
        if (panel->isVisible())
            panel->placeOnScreen();
}

void PanelStack::raiseShown()
{
    QList<MovablePanel *> panels = panels_;
    // Sorting a copy keeps the joining order in panels_. Levels ascend, so with 8, 3 and 5 the
    // panels are raised as 3, 5, 8 and the highest ends on top.
    std::stable_sort(panels.begin(), panels.end(),
                     [](const MovablePanel *a, const MovablePanel *b) { return a->level() < b->level(); });
    for (MovablePanel *panel : panels)
        if (panel->isVisible())
            panel->raise();
    emit raised();
}

bool PanelStack::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange: placeAllSoon(); break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void PanelStack::placeAllSoon()
{
    if (placePending_)
        return;
    placePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before placing, so a window event that arrives during placeAll() queues
            // another round instead of being lost.
            placePending_ = false;
            placeAll();
        },
        Qt::QueuedConnection);
}
