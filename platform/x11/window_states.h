#pragma once

#include "platform/x11/window_hidden.h"
#include "platform/x11/window_kind.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace platform {

// What one window is, read from the properties its program and the window manager wrote on
// it. Pure: the property values come in already read, with the server's numbers for the
// names they hold.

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

// The key an application is known by: its local process, else its client leader, else the
// window itself, the last two as negative stand-ins that never name a process.
qint32 appKeyOf(quint32 window, qint32 pid, quint32 leader);

// WM_CLASS's two strings, the instance and the class, from the property's bytes.
std::pair<QString, QString> wmClassOf(const QByteArray &bytes);

} // namespace platform
