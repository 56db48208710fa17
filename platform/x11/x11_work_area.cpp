#include "platform/work_area.h"
#include "platform/x11/property_read.h"
#include "platform/x11/x11_atoms.h"

#include <QGuiApplication>
#include <QList>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <vector>
#include <xcb/xcb.h>

namespace platform {

namespace {

// The monitor's part that the bands the docks reserve leave free; `root` is the root window's size.
QRect withoutBands(xcb_connection_t *c, xcb_window_t root, const QSize &rootSize, QRect area)
{
    const xcb_atom_t partial = atom(c, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t plain = atom(c, "_NET_WM_STRUT");
    // Every question asked before the first answer is awaited: one wait for all the windows.
    struct Struts {
        PropertyRead partial, plain;
    };
    std::vector<Struts> asked;
    for (uint32_t w : property32(c, root, atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 4096))
        asked.push_back(
            {PropertyRead(c, w, partial, XCB_ATOM_CARDINAL, 12), PropertyRead(c, w, plain, XCB_ATOM_CARDINAL, 4)});
    for (Struts &struts : asked) {
        QList<uint32_t> s = struts.partial.values();
        const QList<uint32_t> old = struts.plain.values();
        if (s.size() < 12) {
            // The older hint reserves across the whole edge.
            if (old.size() < 4)
                continue;
            const uint32_t h = uint32_t(rootSize.height() - 1), wd = uint32_t(rootSize.width() - 1);
            s = {old[0], old[1], old[2], old[3], 0, h, 0, h, 0, wd, 0, wd};
        }
        const int W = rootSize.width(), H = rootSize.height();
        const QRect left(0, int(s[4]), int(s[0]), int(s[5]) - int(s[4]) + 1);
        const QRect right(W - int(s[1]), int(s[6]), int(s[1]), int(s[7]) - int(s[6]) + 1);
        const QRect top(int(s[8]), 0, int(s[9]) - int(s[8]) + 1, int(s[2]));
        const QRect bottom(int(s[10]), H - int(s[3]), int(s[11]) - int(s[10]) + 1, int(s[3]));
        if (s[0] && left.intersects(area))
            area.setLeft(std::max(area.left(), left.right() + 1));
        if (s[1] && right.intersects(area))
            area.setRight(std::min(area.right(), right.left() - 1));
        if (s[2] && top.intersects(area))
            area.setTop(std::max(area.top(), top.bottom() + 1));
        if (s[3] && bottom.intersects(area))
            area.setBottom(std::min(area.bottom(), bottom.top() - 1));
    }
    return area;
}

} // namespace

QRect workArea(const QScreen *screen)
{
    if (!screen)
        return {};
    const QRect available = screen->availableGeometry();
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // With one monitor the toolkit reads the desktop's work area itself.
    if (!x11 || QGuiApplication::screens().size() < 2 || QGuiApplication::platformName() != QLatin1String("xcb"))
        return available;
    xcb_connection_t *c = x11->connection();
    if (!c || xcb_connection_has_error(c))
        return available;
    const xcb_screen_t *rootScreen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!rootScreen)
        return available;
    const xcb_window_t root = rootScreen->root;
    // The X server counts in device pixels; the toolkit keeps each screen's corner where it
    // is and scales from there.
    const qreal scale = screen->devicePixelRatio();
    const QRect logical = screen->geometry();
    const QPoint origin = logical.topLeft();
    const QRect monitor(origin, logical.size() * scale);
    const auto back = [&](const QRect &r) {
        const QPointF at = QPointF(origin) + QPointF(r.topLeft() - origin) / scale;
        return QRect(QPoint(int(std::lround(at.x())), int(std::lround(at.y()))), r.size() / scale);
    };
    const QList<uint32_t> current = property32(c, root, atom(c, "_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL, 1);
    const uint32_t desktop = current.value(0, 0);

    // The desktop's own work area of each monitor.
    const QList<uint32_t> areas =
        property32(c, root, atom(c, QByteArray("_GTK_WORKAREAS_D" + QByteArray::number(desktop)).constData()),
                   XCB_ATOM_CARDINAL, 4 * 64);
    QRect best;
    for (qsizetype i = 0; i + 3 < areas.size(); i += 4) {
        const QRect a = QRect(int(areas[i]), int(areas[i + 1]), int(areas[i + 2]), int(areas[i + 3])) & monitor;
        if (a.width() * qint64(a.height()) > best.width() * qint64(best.height()))
            best = a;
    }
    if (best.isValid())
        return back(best);

    // Else the monitor less the bands the panels on it keep. The desktop's one work area
    // for the whole screen area leaves out every panel's band on every monitor.
    QRect area = monitor;
    area = withoutBands(c, root, QSize(rootScreen->width_in_pixels, rootScreen->height_in_pixels), area);
    return area.isValid() ? back(area) : available;
}

} // namespace platform
