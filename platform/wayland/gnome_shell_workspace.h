#pragma once

#include "platform/toplevel_windows.h"
#include "platform/wayland/compositor_workspace.h"
#include "platform/wayland/shell_extension.h"

#include <QDBusConnection>
#include <QStringList>
#include <memory>

namespace platform {

// The workspace of a GNOME Shell Wayland session, seen and managed through the program's Shell
// extension on the session bus. Native Wayland and XWayland windows alike come from the shell.
//
// Every question to the extension is asynchronous: the workspace answers from the last window
// list the extension gave, and asks again whenever the extension says something changed (and
// once a second besides). An answer that is late, out of order or malformed is dropped. A
// hide minimises the application's windows; the extension gives them back itself if the
// program goes away for longer than its guard needs. When the shell restarts, the workspace
// says hello again and reads the windows anew. The extension's bus name, greeting, install
// and state are its companion's (ShellCompanion); the workspace keeps the windows.
class GnomeShellWorkspace final : public CompositorWorkspace {
    Q_OBJECT
public:
    struct Options {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Empty: the XDG applications folders.
        QStringList applicationDirs;
        // Where the extension is installed ($XDG_DATA_HOME); empty: the user's data folder.
        QString dataHome;
        // Install the extension's files when they are missing or differ.
        bool installExtension = true;
    };

    explicit GnomeShellWorkspace(const Options &options);
    GnomeShellWorkspace();
    ~GnomeShellWorkspace() override;

    std::optional<RunningApp> frontmostApplication() const override;
    bool hide(const RunningApp &app) override;
    bool unhide(const RunningApp &app) override;
    bool terminate(const RunningApp &app) override;
    bool activate(const RunningApp &app) override;
    Reach reach() const override;

    shellExtension::Status extensionStatus() const;
    // The extension has answered and its window list is in.
    bool isConnected() const;

signals:
    void extensionStatusChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
