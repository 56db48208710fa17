#include "platform/x11/x11_band.h"

#include "platform/x11/x11_atoms.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <array>
#include <cmath>
#include <xcb/xcb.h>

namespace platform {

void reserveTopBand(QWidget *window)
{
    xcb_connection_t *c = toolkitConnection();
    if (!c || !window || !window->isWindow())
        return;
    const xcb_window_t w = xcb_window_t(window->winId());
    const xcb_atom_t dock = atom(c, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
    // The X server counts in device pixels from the root window's corner.
    const qreal scale = window->devicePixelRatioF();
    const QRect g = window->geometry();
    // The band reaches from the top of the whole screen area down to the window's bottom.
    // On a monitor with another above it, that column would take a strip of the other one
    // too: there the window keeps no band, as a desktop's panel does.
    const QScreen *primary = QGuiApplication::primaryScreen();
    const int areaTop = primary ? std::min(g.y(), primary->virtualGeometry().top()) : g.y();
    const QRect band(g.x(), areaTop, g.width(), g.bottom() + 1 - areaTop);
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (!screen->geometry().contains(g.topLeft()) && screen->geometry().intersects(band)) {
            releaseBand(window);
            return;
        }
    }
    const auto pixels = [scale](int v) { return uint32_t(std::max(0L, std::lround(v * scale))); };
    const uint32_t bottom = pixels(g.y() + g.height());
    const std::array<uint32_t, 12> partial{0, 0, bottom, 0, 0, 0, 0, 0, pixels(g.x()), pixels(g.x() + g.width()) - 1,
                                           0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32,
                        uint32_t(partial.size()), partial.data());
    // For window managers that know only the older hint: the same band, the screen's whole width.
    const std::array<uint32_t, 4> whole{0, 0, bottom, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32,
                        uint32_t(whole.size()), whole.data());
    xcb_flush(c);
}

void releaseBand(QWidget *window)
{
    xcb_connection_t *c = toolkitConnection();
    if (!c || !window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created))
        return;
    const xcb_window_t w = xcb_window_t(window->winId());
    xcb_delete_property(c, w, atom(c, "_NET_WM_STRUT_PARTIAL"));
    xcb_delete_property(c, w, atom(c, "_NET_WM_STRUT"));
    xcb_flush(c);
}

} // namespace platform
