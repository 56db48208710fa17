#include "app/panels/movable_panel.h"

#include "app/panels/panel_parts.h"
#include "app/panels/panel_stack.h"
#include "app/ui/kept_in_sight.h"
#include "core/panel_placement.h"
#include "platform/panel_windows.h"
#include "platform/work_area.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QRegion>
#include <QScreen>
#include <QSettings>
#include <algorithm>
#include <cmath>

namespace {

QList<MovablePanel *> &allPanels()
{
    static QList<MovablePanel *> panels;
    return panels;
}

QList<QPointer<QWidget>> &clearOfWindows()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

// Windows whose areas the first places keep clear of, with what of each to keep clear of.
struct ClearOfAreas {
    QPointer<QWidget> window;
    std::function<QList<QRect>()> areas;
    MovablePanel::Importance importance;
};

QList<ClearOfAreas> &clearOfAreas()
{
    static QList<ClearOfAreas> windows;
    return windows;
}

// Places every panel again once a window they keep clear of shows, hides, moves or changes
// its size or state: the window manager places a window after it shows. One placing for
// all that happened at once.
class ClearOfWatcher : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            if (!pending_) {
                pending_ = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        pending_ = false;
                        MovablePanel::placeAll();
                    },
                    Qt::QueuedConnection);
            }
            break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool pending_ = false;
};

ClearOfWatcher &clearOfWatcher()
{
    static ClearOfWatcher watcher;
    return watcher;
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
      level_(level),
      fullSize_(size)
{
    setObjectName(placeName);
    setFixedSize(size);
    if (!canTakeKeyboard)
        setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    allPanels().append(this);
}

MovablePanel::~MovablePanel() { allPanels().removeAll(this); }

QString MovablePanel::arrangementKey() const
{
    QList<QRectF> frames;
    const QRectF primary = primaryGeometry();
    for (QScreen *screen : orderedScreens())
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

QList<QRectF> MovablePanel::usableAreas()
{
    const QRectF primary = primaryGeometry();
    QList<QRectF> bars;
    for (const QPointer<QWidget> &window : clearOfWindows())
        if (window && window->isVisible())
            bars.append(PanelPlacement::fromScreen(window->frameGeometry(), primary));
    QList<QRectF> areas;
    for (QScreen *screen : orderedScreens())
        areas.append(PanelPlacement::clearOf(PanelPlacement::fromScreen(platform::workArea(screen), primary), bars));
    return areas;
}

void MovablePanel::keepClearOf(QWidget *window)
{
    if (!window || clearOfWindows().contains(window))
        return;
    clearOfWindows().removeAll(nullptr);
    clearOfWindows().append(window);
    window->installEventFilter(&clearOfWatcher());
    placeAll();
}

void MovablePanel::keepClearOfAreas(QWidget *window, std::function<QList<QRect>()> areas, Importance importance)
{
    if (!window)
        return;
    QList<ClearOfAreas> &all = clearOfAreas();
    all.erase(std::remove_if(all.begin(), all.end(),
                             [&](const ClearOfAreas &c) {
                                 return !c.window || (c.window == window && c.importance == importance);
                             }),
              all.end());
    const bool known = std::any_of(all.begin(), all.end(), [&](const ClearOfAreas &c) { return c.window == window; });
    all.append({window, std::move(areas), importance});
    if (!known) {
        window->installEventFilter(&clearOfWatcher());
        // A window taken away while shown is gone without hiding first.
        QObject::connect(window, &QObject::destroyed, &clearOfWatcher(), [] {
            QMetaObject::invokeMethod(&clearOfWatcher(), [] { MovablePanel::placeAll(); }, Qt::QueuedConnection);
        });
    }
    placeAll();
}

void MovablePanel::keepClearOfMainWindow(QWidget *window)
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

void MovablePanel::placeAll()
{
    // A hidden panel is placed when it is shown.
    for (MovablePanel *panel : allPanels())
        if (panel->isVisible())
            panel->placeOnScreen();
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
    // What a place keeps clear of: a panel already shown (on a short screen they can meet)
    // and, where it can help it, the main window; then what is to stay in sight (the main
    // window's title bar, a backdrop's clock and quote), each in its order. A first place
    // is chosen away from them; at a remembered one they decide only the form.
    QList<QList<QRectF>> keep(int(Importance::column) + 1);
    for (MovablePanel *other : allPanels())
        if (other != this && other->isVisible())
            keep[0].append(QRectF(other->planeOrigin(), QSizeF(other->size())));
    const QList<QRectF> shown = keep[0];
    const QRectF primary = primaryGeometry();
    QList<QRectF> windows;
    for (const ClearOfAreas &c : clearOfAreas())
        if (c.window && c.window->isVisible())
            for (const QRect &r : c.areas()) {
                const QRectF area = PanelPlacement::fromScreen(QRectF(r), primary);
                keep[int(c.importance)].append(area);
                if (c.importance == Importance::window)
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

void MovablePanel::raiseShown() { restack(); }

void MovablePanel::restack()
{
    QList<MovablePanel *> panels = allPanels();
    std::stable_sort(panels.begin(), panels.end(),
                     [](const MovablePanel *a, const MovablePanel *b) { return a->level_ < b->level_; });
    for (MovablePanel *panel : panels)
        if (panel->isVisible())
            panel->raise();
    emit PanelStack::shared().raised();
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
