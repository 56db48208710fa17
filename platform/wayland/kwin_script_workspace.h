#pragma once

#include "platform/wayland/compositor_workspace.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

// The workspace of KDE Plasma on Wayland, seen through a small KWin script the program loads
// at run time over KWin's scripting interface. The script reports the windows to an object
// the program serves on the session bus and asks it for requests (minimise, unminimise,
// activate, close), each answer held until there is one. Only calls from KWin's own bus
// connection are taken; any other caller is refused. That script runs only while a session
// does: loaded at its start, unloaded at its end once the windows it hid are shown again.
// A second, smaller script holds the thought hot key while the program runs. Both are
// unloaded when the workspace ends, and loaded anew when KWin restarts.
class KWinScriptWorkspace final : public CompositorWorkspace {
    Q_OBJECT
public:
    struct Options {
        // Empty name: the session bus.
        QDBusConnection bus = QDBusConnection(QString());
        // Where the script is written before KWin reads it; empty: $XDG_RUNTIME_DIR, else a
        // private temporary folder.
        QString scriptDirectory;
        QStringList applicationDirs;
        QString ownAppId = QStringLiteral("sorvanel");
        // The scripts' names in KWin begin with this. The same for every run, so that the
        // scripts of a run that was killed go when the next one loads its own.
        QString scriptPrefix = QStringLiteral("sorvanel");
        // How long a request for requests is held open before it is answered with none.
        int holdMs = 15000;
    };

    // Nothing when there is no bus to serve the script on.
    static std::unique_ptr<KWinScriptWorkspace> create(const Options &options);
    static std::unique_ptr<KWinScriptWorkspace> create();
    ~KWinScriptWorkspace() override;

    bool hide(const RunningApp &app) override;
    bool unhide(const RunningApp &app) override;
    bool terminate(const RunningApp &app) override;
    bool activate(const RunningApp &app) override;
    void setSessionRunning(bool running) override;

    // The script is running and has reported its first list.
    bool isConnected() const;

signals:
    // The script's global shortcut was pressed.
    void hotKeyPressed();

private:
    struct Private;
    explicit KWinScriptWorkspace(const Options &options);
    std::unique_ptr<Private> d;
};

} // namespace platform
