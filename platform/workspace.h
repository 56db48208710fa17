#pragma once

#include "platform/running_app.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace platform {

// The running applications of the desktop and the requests the session engine makes of them.
//
// Requests never call back into the caller: every notice (activation, launch, power-off) is
// delivered later, from the event loop on the main thread. All members are main-thread only.
class Workspace : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Workspace() override = default;

    // Every running application, in the workspace's own stable order.
    virtual QList<RunningApp> runningApplications() const = 0;
    // The application that owns the active window; nothing when no application is in front
    // (desktop, dock and notification windows never count).
    virtual std::optional<RunningApp> frontmostApplication() const = 0;

    // Requests about one application, found by its `pid`. Each reports whether the request
    // could be sent; nothing waits for the application to act on it.
    virtual bool hide(const RunningApp &app) = 0;
    virtual bool unhide(const RunningApp &app) = 0;
    // Drops every hide still waiting on the window manager's answer, so none completes later
    // (a window taken off the screen after the session that hid it ended). Nothing by default:
    // a workspace whose hides complete at once has none.
    virtual void cancelPendingHides() {}
    // Asks the application to quit the way a user would (closing its windows); never a signal.
    virtual bool terminate(const RunningApp &app) = 0;
    // Brings the application's most recent window to the front and gives it the keyboard.
    virtual bool activate(const RunningApp &app) = 0;

    // The desktop entry file of an installed application, or nothing when it is not installed.
    virtual std::optional<QString> locate(const QString &bundleID) const = 0;
    // Starts an installed application by its desktop-file ID. Returns whether it was started.
    virtual bool open(const QString &bundleID) = 0;
    // Whether a start of this application by `open` is still under way: its process runs and
    // no window of it has shown yet. Such a start counts as running: starting it again would
    // give the user a second copy once both windows come.
    virtual bool isLaunching(const QString &bundleID) const = 0;

    // A session started (true) or ended (false); the requests that end it (the windows shown
    // again) come within the same turn of the event loop. Nothing by default: a backend that
    // runs code of the program's inside the compositor runs it only while a session does.
    virtual void setSessionRunning(bool running) { Q_UNUSED(running); }

    // This program's own process identifier.
    virtual qint32 currentProcessID() const;

    // How much of the desktop's windows the workspace sees and manages.
    enum class Reach {
        // Every application window.
        full,
        // Only the X11 windows (through XWayland): the compositor offers no way to the rest.
        x11Only,
        // Nothing at all.
        none,
        // The desktop's companion (the program's Shell extension) is installed or updated and
        // loads at the next login; until then only the program's own windows are managed.
        companionNeedsLogin,
        // The companion is turned off, failed to load, is an older program's, or the desktop
        // runs no user extensions.
        companionDisabled,
        companionBroken,
        companionOutdated,
        companionsOff,
        // Not known yet: the companion has not answered so far.
        companionWaiting,
    };
    virtual Reach reach() const { return Reach::full; }

    // Every running application whose bundleID equals the given one, in workspace order.
    QList<RunningApp> runningApplications(const QString &bundleID) const;

signals:
    // Another application became the frontmost one.
    void applicationActivated(const platform::RunningApp &app);
    // An application the workspace did not know before showed its first window.
    void applicationLaunched(const platform::RunningApp &app);
    // A known application whose windows were all hidden or gone shows one again (un-minimised
    // or mapped), whether or not it became the frontmost one: a window that takes no input
    // never does.
    void applicationShown(const platform::RunningApp &app);
    // The user asked for a window of the application from a task list or pager, whether or
    // not it came to the front (a window that takes no input never does).
    void applicationRequested(const platform::RunningApp &app);
    // The window manager would not minimise a window of the application: the window was taken
    // off the screen instead, and `unhide` puts it back.
    void applicationWithdrawn(const platform::RunningApp &app);
    // The window manager would not minimise a window of the application and offers no other
    // way to take it off the screen: it stays in sight.
    void applicationKeptInSight(const platform::RunningApp &app);
    // The system announced that it is about to log out or power off.
    void powerOff();
    // `reach()` changed.
    void reachChanged();
};

} // namespace platform
