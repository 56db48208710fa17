#pragma once

#include "platform/running_app.h"
#include "platform/x11/window_hidden.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace platform {

// What one window is, read from the properties its program and the window manager wrote on
// it. Pure: the property values come in already read, with the server's numbers for the
// names they hold.

enum class WindowKind { normal, dialog, other, desktop, dock, notification };

// The server's numbers for the names a window's states are written in.
struct WindowStateAtoms {
    quint32 typeNormal = 0, typeDialog = 0, typeDesktop = 0, typeDock = 0, typeNotification = 0;
    quint32 typeUtility = 0, typeToolbar = 0, typeMenu = 0, typeSplash = 0;
    quint32 stateSkipTaskbar = 0, stateHidden = 0;
    quint32 actionMinimize = 0;
};

// The 32-bit values of the properties that say what a window is and how it shows.
struct WindowStateValues {
    QList<quint32> types;        // _NET_WM_WINDOW_TYPE
    QList<quint32> states;       // _NET_WM_STATE
    QList<quint32> wmState;      // WM_STATE
    QList<quint32> transientFor; // WM_TRANSIENT_FOR
    QList<quint32> desktop;      // _NET_WM_DESKTOP
    // _NET_WM_ALLOWED_ACTIONS; nothing when the window has no list.
    std::optional<QList<quint32>> actions;
};

struct WindowStates {
    WindowKind kind = WindowKind::normal;
    bool skipTaskbar = false;
    // The window it is a dialog of (WM_TRANSIENT_FOR); 0 for a window of its own.
    quint32 transientFor = 0;
    // Its _NET_WM_STATE.
    QList<quint32> states;
    // What the window manager wrote on the window; the current desktop is the root's, and
    // left unknown here.
    WindowHiddenFacts facts;
    // The window manager offers to minimise it (a window manager that lists no allowed
    // actions offers everything).
    bool minimisable = true;
};

// The first window type understood wins; a window that names none is a dialog when it is
// transient for another, else a normal window.
WindowStates windowStatesOf(const WindowStateValues &values, const WindowStateAtoms &atoms);

// A window a task list shows: a normal window or a dialog that does not skip the taskbar.
bool isRegularWindow(WindowKind kind, bool skipTaskbar);
// A window of the desktop's own shell (its background, a panel, a notification), which no
// application is brought forward by.
bool isShellWindow(WindowKind kind);

// One window of an application, as its policy and visibility are judged from it.
struct AppWindow {
    WindowKind kind = WindowKind::normal;
    bool skipTaskbar = false;
    bool hidden = false;
};

struct AppStanding {
    ActivationPolicy policy = ActivationPolicy::prohibited;
    bool hidden = true;
};

// An application is regular when it has a regular window, and then hidden when all of those
// are; one with other windows only is an accessory, hidden when all of its windows are; one
// with shell windows only is prohibited.
AppStanding appStandingOf(const QList<AppWindow> &windows);

// The key an application is known by: its local process, else its client leader, else the
// window itself, the last two as negative stand-ins that never name a process.
qint32 appKeyOf(quint32 window, qint32 pid, quint32 leader);

// WM_CLASS's two strings, the instance and the class, from the property's bytes.
std::pair<QString, QString> wmClassOf(const QByteArray &bytes);

} // namespace platform
