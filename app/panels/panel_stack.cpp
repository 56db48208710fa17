#include "app/panels/panel_stack.h"

#include "app/panels/movable_panel.h"
#include "app/ui/kept_in_sight.h"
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

void PanelStack::remove(MovablePanel *panel) { panels_.removeAll(panel); }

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
    for (QScreen *screen : orderedScreens())
        areas.append(PanelPlacement::clearOf(PanelPlacement::fromScreen(platform::workArea(screen), primary), bars));
    return areas;
}

QList<PanelStack::Area> PanelStack::areasToKeepClearOf() const
{
    QList<Area> out;
    for (const ClearOfAreas &c : clearOfAreas_)
        if (c.window && c.window->isVisible())
            for (const QRect &r : c.areas())
                out.append({r, c.importance});
    return out;
}

void PanelStack::keepClearOf(QWidget *window)
{
    if (!window || clearOfWindows_.contains(window))
        return;
    clearOfWindows_.removeAll(nullptr);
    clearOfWindows_.append(window);
    window->installEventFilter(this);
    placeAll();
}

void PanelStack::keepClearOfAreas(QWidget *window, std::function<QList<QRect>()> areas, Importance importance)
{
    if (!window)
        return;
    clearOfAreas_.erase(std::remove_if(clearOfAreas_.begin(), clearOfAreas_.end(),
                                       [&](const ClearOfAreas &c) {
                                           return !c.window || (c.window == window && c.importance == importance);
                                       }),
                        clearOfAreas_.end());
    const bool known = std::any_of(clearOfAreas_.begin(), clearOfAreas_.end(),
                                   [&](const ClearOfAreas &c) { return c.window == window; });
    clearOfAreas_.append({window, std::move(areas), importance});
    if (!known) {
        window->installEventFilter(this);
        // A window taken away while shown is gone without hiding first.
        connect(window, &QObject::destroyed, this, [this] { placeAllSoon(); });
    }
    placeAll();
}

void PanelStack::keepClearOfMainWindow(QWidget *window)
{
    const QPointer<QWidget> w = window;
    keepClearOfAreas(window, [w] { return w ? QList<QRect>{w->frameGeometry()} : QList<QRect>(); }, Importance::window);
    keepClearOfAreas(
        window,
        [w] {
            if (!w)
                return QList<QRect>();
            const QRect frame = w->frameGeometry();
            QList<QRect> head{QRect(frame.left(), frame.top(), frame.width(), w->geometry().top() - frame.top() + kMainWindowHead),
                              // The foot of the page, where its way on stands.
                              QRect(frame.left(), frame.bottom() + 1 - kMainWindowFoot, frame.width(), kMainWindowFoot)};
            // The rail of tabs: the way to every page.
            if (const auto *rail = w->findChild<QWidget *>(QStringLiteral("tabRail")); rail && rail->isVisible())
                head.append(QRect(rail->mapToGlobal(QPoint(0, 0)), rail->size()));
            // The page's headline and its card.
            for (const QWidget *kept : w->findChildren<QWidget *>())
                if (keptInSight::isMarked(kept) && kept->isVisible())
                    head.append(QRect(kept->mapToGlobal(QPoint(0, 0)), kept->size()));
            return head;
        },
        Importance::windowHead);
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
            placePending_ = false;
            placeAll();
        },
        Qt::QueuedConnection);
}
