#pragma once

#include "platform/workspace.h"

#include <QByteArray>
#include <QStringList>
#include <memory>

namespace platform {

// The workspace of an X11 desktop, read through the window manager's EWMH and ICCCM hints on
// a connection of its own.
//
// An application is the set of managed top-level windows (_NET_CLIENT_LIST) of one local
// process, else of one client leader, else a single window. It is regular when it has a
// normal or dialog window that is not skip-taskbar. A window is hidden when it is minimised:
// iconic only because its desktop is not the one shown does not count. Hiding iconifies its
// windows; one the window manager will not minimise (it offers no minimising, or the window is
// still in sight once the window manager has answered) is unmapped instead. Unhiding asks for
// each window back the way every window manager follows: an activation request, or on a
// desktop not shown the hidden state taken off, so it stays there; an unmapped one is mapped
// again. Terminating asks the window manager to close the windows (_NET_CLOSE_WINDOW) and
// activating asks for one of them to become the active window. A task list's activation
// request is told of as the user's. No process is ever signalled.
class X11Workspace final : public Workspace {
    Q_OBJECT
public:
    struct Options {
        // Empty: $DISPLAY.
        QByteArray display;
        // Ask the X server which process owns a window (X-Resource) instead of believing the
        // window's own _NET_WM_PID.
        bool verifyPidWithServer = true;
        // Empty: the XDG applications folders.
        QStringList applicationDirs;
    };

    // Nothing when the display cannot be opened.
    static std::unique_ptr<X11Workspace> create(const Options &options);
    static std::unique_ptr<X11Workspace> create();
    // Opens the display and learns what the workspace needs of the server on a helper thread,
    // while the program starts; the first workspace made for that display takes the connection
    // and starts listening on it itself.
    static void connectAhead(const QByteArray &display = {});
    ~X11Workspace() override;

    using Workspace::runningApplications;
    QList<RunningApp> runningApplications() const override;
    std::optional<RunningApp> frontmostApplication() const override;
    bool hide(const RunningApp &app) override;
    bool unhide(const RunningApp &app) override;
    void cancelPendingHides() override;
    bool terminate(const RunningApp &app) override;
    bool activate(const RunningApp &app) override;
    std::optional<QString> locate(const QString &bundleID) const override;
    bool open(const QString &bundleID) override;
    bool isLaunching(const QString &bundleID) const override;

    // Reads everything the server has reported so far and brings the state up to date.
    // Notices found on the way are still delivered later.
    void sync() const;
    // Whether a hide or a return asked for is still being followed: the window manager has not
    // yet answered often enough, or the grace in which a window that came back counts as a
    // refused hide has not run out.
    bool isFollowingUp() const;

private:
    X11Workspace();
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
