#pragma once

#include "platform/compositor_session.h"

#include <QString>
#include <memory>

namespace platform {

class BrowserBridge;
class InstanceLock;
class MotionSetting;
class PanelWindows;
class ProcessLauncher;
class ScriptRunner;
class SoundPlayer;
class Ticker;
class WatchdogAgent;

// The program's real backends, each built here and nowhere else. Where the X display is
// missing, the X11 backends give way to ones that see and do nothing. The caller owns what
// it gets; nothing here takes a parent.
std::unique_ptr<InstanceLock> createInstanceLock(const QString &dataDirectory);
std::unique_ptr<Ticker> createTicker();
std::unique_ptr<SoundPlayer> createSoundPlayer();
std::unique_ptr<WatchdogAgent> createWatchdogAgent(const QString &dataDirectory);
std::unique_ptr<ScriptRunner> createScriptRunner();
// Listens for the browser extensions' host in the user's runtime folder; one that cannot
// listen hears no browser.
std::unique_ptr<BrowserBridge> createBrowserBridge();
std::unique_ptr<ProcessLauncher> createProcessLauncher();
// The X server's grab of the hot key, or one that hears nothing without an X display. The
// session's own hot key comes with it (startCompositorSession).
std::unique_ptr<HotKey> createHotKey();
std::unique_ptr<PanelWindows> createPanelWindows();
std::unique_ptr<MotionSetting> createMotionSetting();

// Finds who manages the windows in this session (from the session bus and the Wayland
// registry) and makes its workspace, its hot key and the shields' policy. Call once, at start;
// the caller hands the parts on.
CompositorSession startCompositorSession();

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
