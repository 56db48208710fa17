#pragma once

#include "platform/wayland/compositor_workspace.h"

#include <QByteArray>
#include <QStringList>
#include <memory>

namespace platform {

// The workspace of a wlroots compositor (sway, labwc, Hyprland, river, Wayfire), read through
// zwlr_foreign_toplevel_manager_v1 on a Wayland connection of its own that the event loop
// drives through its file descriptor; nothing ever waits on the compositor.
//
// The program's shields are windows the compositor manages: each is made full screen, and
// while one shows it is activated again whenever another program's window takes the keyboard.
//
// Hiding asks the compositor to minimise each window. A compositor that leaves a window in
// sight (sway has no minimised state) is asked its own way when it offers one: on sway the
// window goes to the scratchpad and comes back to its workspace on unhide. Where it offers
// none, the window stays in sight and the workspace says so (applicationKeptInSight), once a
// request. Terminating asks the compositor to close the windows; activating asks for the most
// recent window on the first seat. A compositor that goes away is connected to again when it
// comes back.
class WlrToplevelWorkspace final : public CompositorWorkspace {
    Q_OBJECT
public:
    struct Options {
        // Empty: $WAYLAND_DISPLAY.
        QByteArray display;
        // sway's IPC socket; empty: $SWAYSOCK. Without one a refused minimise stays refused.
        QString swaySocket;
        // Empty: the XDG applications folders.
        QStringList applicationDirs;
        // The application id this program's own windows carry.
        QString ownAppId = QStringLiteral("sorvanel");
        // How the program's shields' titles start (see platform::shieldTitle); empty: none
        // of its windows is a shield.
        QString shieldTitle;
        // How long a minimise may take before the compositor's own way is tried.
        int minimiseGraceMs = 400;
        // How long to wait before connecting again to a compositor that went away.
        int reconnectMs = 1000;
    };

    // Nothing when no compositor can be reached.
    static std::unique_ptr<WlrToplevelWorkspace> create(const Options &options);
    static std::unique_ptr<WlrToplevelWorkspace> create();
    ~WlrToplevelWorkspace() override;

    std::optional<RunningApp> frontmostApplication() const override;
    bool hide(const RunningApp &app) override;
    bool unhide(const RunningApp &app) override;
    void cancelPendingHides() override;
    bool terminate(const RunningApp &app) override;
    bool activate(const RunningApp &app) override;

    // Whether the compositor's toplevel list is bound (after the connection's first answers).
    bool isBound() const;

    struct Private;

private:
    explicit WlrToplevelWorkspace(const Options &options);
    std::unique_ptr<Private> d;
};

} // namespace platform
