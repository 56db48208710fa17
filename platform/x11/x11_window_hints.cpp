/*
 * Writes window manager hints directly as window properties, which suits windows not yet mapped.
 * The two functions taking a widget find the toolkit's connection and the native window, then pass
 * both to the functions that change the properties and flush.
 */
#include "platform/x11/x11_window_hints.h"

#include "platform/x11/property_read.h"
#include "platform/x11/x11_atoms.h"

#include <QList>
#include <QWidget>

namespace platform {

namespace {

xcb_window_t nativeWindow(QWidget *window)
{
    // winId() would create a native window where there is none, so the created flag is tested
    // first.
    if (!window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created))
        return XCB_WINDOW_NONE;
    return xcb_window_t(window->winId());
}

} // namespace

void changeWindowStates(xcb_connection_t *c, xcb_window_t window, std::initializer_list<xcb_atom_t> add,
                        std::initializer_list<xcb_atom_t> remove)
{
    const xcb_atom_t stateAtom = atom(c, "_NET_WM_STATE");
    // The property is replaced as a whole below, so the states already set are read first.
    QList<uint32_t> states = property32(c, window, stateAtom, XCB_ATOM_ATOM, 64);
    for (xcb_atom_t a : remove)
        states.removeAll(a);
    // Adding after removing means a state in both lists ends up set. From {A, B}, removing A and
    // adding B and C gives {B, C}.
    for (xcb_atom_t a : add)
        if (a != XCB_ATOM_NONE && !states.contains(a))
            states.append(a);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, stateAtom, XCB_ATOM_ATOM, 32, uint32_t(states.size()),
                        states.constData());
    xcb_flush(c);
}

void putOnEveryDesktop(xcb_connection_t *c, xcb_window_t window)
{
    // The window manager hints standard reserves this value for all desktops.
    const uint32_t all = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1, &all);
    xcb_flush(c);
}

void showOnEveryDesktop(QWidget *window)
{
    xcb_connection_t *c = toolkitConnection();
    const xcb_window_t w = nativeWindow(window);
    if (!c || !w)
        return;
    changeWindowStates(c, w, {atom(c, "_NET_WM_STATE_STICKY")});
    putOnEveryDesktop(c, w);
}

void leaveOffTaskbar(QWidget *window, bool leaveOff)
{
    xcb_connection_t *c = toolkitConnection();
    const xcb_window_t w = nativeWindow(window);
    if (!c || !w)
        return;
    const xcb_atom_t taskbar = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t pager = atom(c, "_NET_WM_STATE_SKIP_PAGER");
    if (leaveOff)
        changeWindowStates(c, w, {taskbar, pager});
    else
        changeWindowStates(c, w, {}, {taskbar, pager});
}

} // namespace platform
