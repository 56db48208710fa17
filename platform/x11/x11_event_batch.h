#pragma once

#include <QList>
#include <QSet>
#include <functional>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace platform {

struct WorkspaceAtoms;
class WindowManagerAnswer;
class X11HideFollowUp;

// What one pass over the events waiting on the workspace's connection brought, sorted into
// what the workspace must look at again. Taken all at once, so that a burst of changes is
// read from the server once.
struct X11EventBatch {
    // What the batch asks of the workspace's state while it sorts the events.
    struct Hooks {
        // Whether the window is one of the workspace's managed windows.
        std::function<bool(xcb_window_t)> isClient;
        // Someone mapped the window; true when it was one taken off the screen here, which
        // is then the window manager's again.
        std::function<bool(xcb_window_t)> mapped;
        // Whether an activation request for the window is one this workspace sent.
        std::function<bool(xcb_window_t)> isOwnActivation;
    };

    bool any = false;
    bool clientList = false;
    bool active = false;
    bool desktopChanged = false;
    // The hide follow-up's question, or the one asked when applications came into sight,
    // was answered.
    bool answered = false;
    bool sightAnswered = false;
    QSet<xcb_window_t> stateChanged;
    QSet<xcb_window_t> destroyed;
    // Windows a task list or pager asked to activate.
    QList<xcb_window_t> requested;

    // Takes every event waiting on the connection now; an empty batch (`any` false) when none.
    static X11EventBatch take(xcb_connection_t *c, xcb_window_t root, const xcb_ewmh_connection_t &ewmh,
                              const WorkspaceAtoms &atoms, const X11HideFollowUp &followUp,
                              const WindowManagerAnswer &sightAnswer, const Hooks &hooks);
};

} // namespace platform
