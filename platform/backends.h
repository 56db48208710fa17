#pragma once

#include <QString>
#include <memory>

namespace platform {

class BrowserBridge;
class HotKey;
class InstanceLock;
class MotionSetting;
class PanelWindows;
class ProcessLauncher;
class ScriptRunner;
class SoundPlayer;
class Ticker;
class WatchdogAgent;
class Workspace;

// The program's real backends, each built here and nowhere else. Where the X display is
// missing, the X11 backends give way to ones that see and do nothing. The caller owns what
// it gets; nothing here takes a parent.
std::unique_ptr<InstanceLock> createInstanceLock(const QString &dataDirectory);
std::unique_ptr<Workspace> createWorkspace();
std::unique_ptr<Ticker> createTicker();
std::unique_ptr<SoundPlayer> createSoundPlayer();
std::unique_ptr<WatchdogAgent> createWatchdogAgent(const QString &dataDirectory);
std::unique_ptr<ScriptRunner> createScriptRunner();
// Listens for the browser extensions' host in the user's runtime folder; one that cannot
// listen hears no browser.
std::unique_ptr<BrowserBridge> createBrowserBridge();
std::unique_ptr<ProcessLauncher> createProcessLauncher();
std::unique_ptr<HotKey> createHotKey();
// Where the compositor holds the hot key for the program (a KWin script's global shortcut),
// its presses reach `hotKey` too.
void joinCompositorHotKey(Workspace &workspace, HotKey &hotKey);
std::unique_ptr<PanelWindows> createPanelWindows();
std::unique_ptr<MotionSetting> createMotionSetting();

// Whether the workspace `createWorkspace` made speaks to the Wayland compositor itself, and so
// sees its native windows too, rather than only the X11 windows of XWayland.
bool compositorBackendChosen();

// Whether the shields are to be windows the compositor manages rather than ones that bypass
// it. Both KWin and wlroots compositors give the keyboard only to windows they manage.
// On wlroots the shield asks to be full screen and the backend keeps it activated:
bool compositorManagesShields();
// on KWin the backend's script holds the shield above the others, full screen and active:
bool shieldsAreManagedWindows();
// How these backends tell a shield from the program's other windows: its title starts with
// this, and on KWin its window role is this.
inline constexpr char shieldTitle[] = "sorvanel-shield";

// Whether the program's own windows are native Wayland windows (no X display to run them
// through XWayland): the compositor then places them and decides their stacking, so panels
// keep no place of their own and shields are kept above only where a backend does it.
bool ownWindowsOnWayland();

// Starts, on helper threads, what the first of these backends would otherwise wait for while
// the program starts: the installed applications the workspace tells windows apart by, the
// workspace's connection to the display, and the keyboard the hot key is found on. Call once,
// before the toolkit starts.
void prepareAhead();

} // namespace platform
