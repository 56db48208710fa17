#pragma once

#include "core/app_identity.h"
#include "platform/running_app.h"
#include "platform/x11/window_states.h"
#include "platform/x11/withdrawn_mark.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <functional>
#include <optional>

namespace platform {

// The X11 workspace's book of the managed windows and the applications they make up, and the
// rules read from it. An application is the set of windows of one key (appKeyOf). Nothing
// here speaks to the display.
struct X11AppBook {
    struct Window {
        quint32 window = 0;
        qint32 key = 0;
        // What the window's properties say of it, as last read; the current desktop is the root's.
        WindowStates info;
        // Taken off the screen here because the window manager would not minimise it: out of
        // the window manager's hands until it is mapped again.
        bool withdrawn = false;
        bool hidden = false;
        // What a withdrawn window is mapped again with: the window manager drops both when it
        // lets go of the window.
        WithdrawnMark mark;
    };

    struct App {
        qint32 key = 0;
        AppIdentity identity;
        QList<quint32> windows;
        // Its process runs the same program file as this one.
        bool thisProgram = false;
    };

    QHash<quint32, Window> windows;
    QHash<qint32, App> apps;
    // The applications in the order they came.
    QList<qint32> appOrder;
    // Told as launched once; a process that only swaps its windows is not launched again.
    QSet<qint32> announced;
    // Announced while they had no regular window yet (a splash screen first): announced once
    // more when the first regular window comes, since only a regular launch counts.
    QSet<qint32> announcedAsAccessory;

    // Adds a window, and its application, made by `makeApp`, when it is new. Returns whether
    // the application is new and was never announced; it counts as announced from now on.
    bool add(const Window &window, const std::function<App()> &makeApp);
    // Drops windows; an application left without windows is gone. `processRuns` tells
    // whether an application's process still runs (then it was not launched again).
    void forget(const QSet<quint32> &gone, const std::function<bool(qint32)> &processRuns);

    RunningApp runningApp(const App &app) const;
    const App *find(const RunningApp &app) const;
    // The application a window makes the front one; nothing for a window of the desktop's
    // shell or one not in the book.
    std::optional<qint32> frontKeyFor(quint32 window) const;

    // The windows of an application with each dialog after the window it belongs to, so that
    // given back it finds its parent there.
    QList<quint32> parentsFirst(const App &app) const;
    // The window is a dialog of another window of its application: the window manager
    // minimises it with that window, whatever it offers for the dialog itself.
    bool followsParent(const App &app, const Window &window) const;
    // The window to bring forward: the topmost one (in `stacking`, bottom first) of those
    // that make the application regular, else of any but the shell's; 0 when none.
    quint32 bestWindow(const App &app, const QList<quint32> &stacking) const;
};

} // namespace platform
