#include "platform/backends.h"

#include "platform/desktop/compositor_choice.h"
#include "platform/desktop/desktop_motion_setting.h"
#include "platform/linux/canberra_sound_player.h"
#include "platform/linux/desktop_launcher.h"
#include "platform/linux/detached_process_launcher.h"
#include "platform/linux/display_session.h"
#include "platform/linux/file_instance_lock.h"
#include "platform/linux/local_browser_bridge.h"
#include "platform/linux/null_panel_windows.h"
#include "platform/linux/null_workspace.h"
#include "platform/linux/process_script_runner.h"
#include "platform/linux/silent_hot_key.h"
#include "platform/linux/timer_ticker.h"
#include "platform/linux/xdg_watchdog_agent.h"
#include "platform/wayland/gnome_shell_hot_key.h"
#include "platform/wayland/gnome_shell_workspace.h"
#include "platform/wayland/kwin_script_workspace.h"
#include "platform/wayland/wayland_globals_probe.h"
#include "platform/wayland/wlr_toplevel_workspace.h"
#include "platform/x11/x11_hot_key.h"
#include "platform/x11/x11_panel_windows.h"
#include "platform/x11/x11_workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QProcessEnvironment>

namespace platform {

namespace {

// The compositors' well-known names on the session bus, asked with a short limit: a bus that
// does not answer in time offers none.
QStringList compositorBusNames()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return {};
    const QDBusMessage reply = bus.call(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames")),
        QDBus::Block, 1000);
    QStringList found;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return found;
    const QStringList names = reply.arguments().first().toStringList();
    for (const char *name : {kGnomeShellBusName, kKWinBusName})
        if (names.contains(QLatin1String(name)))
            found.append(QLatin1String(name));
    return found;
}

// What the session offers, asked once: the session bus for the desktops' own services and
// the Wayland registry for the protocols a compositor lends.
CompositorFacts probeSession()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    CompositorFacts facts;
    facts.waylandSession = DisplaySession::of(env).wayland;
    facts.xDisplay = !env.value(QStringLiteral("DISPLAY")).isEmpty();
    if (!facts.waylandSession)
        return facts;
    facts.sessionBusNames = compositorBusNames();
    if (const std::optional<QStringList> globals = probeWaylandGlobals())
        facts.waylandGlobals = *globals;
    return facts;
}

// Whether the workspace made speaks to the compositor; a chosen backend that could not be
// made leaves the X11 one in its place, which sees only XWayland's windows.
bool compositorWorkspaceMade = false;

// The one backend family of this session, chosen when the first backend is built.
Compositor sessionCompositor()
{
    static const Compositor chosen = chooseCompositor(probeSession());
    return chosen;
}

} // namespace

std::unique_ptr<InstanceLock> createInstanceLock(const QString &dataDirectory)
{
    return std::make_unique<FileInstanceLock>(dataDirectory + QLatin1Char('/') + QLatin1String(instanceLockFileName));
}

std::unique_ptr<Workspace> createWorkspace()
{
    compositorWorkspaceMade = true;
    switch (sessionCompositor()) {
    case Compositor::gnomeShell: return std::make_unique<GnomeShellWorkspace>();
    case Compositor::kwin:
        if (std::unique_ptr<KWinScriptWorkspace> kwin = KWinScriptWorkspace::create())
            return kwin;
        break;
    case Compositor::wlroots: {
        WlrToplevelWorkspace::Options options;
        options.shieldTitle = QLatin1String(shieldTitle);
        if (std::unique_ptr<WlrToplevelWorkspace> wlroots = WlrToplevelWorkspace::create(options))
            return wlroots;
        break;
    }
    default: break;
    }
    compositorWorkspaceMade = false;
    if (std::unique_ptr<X11Workspace> x11 = X11Workspace::create())
        return x11;
    return std::make_unique<NullWorkspace>();
}

std::unique_ptr<Ticker> createTicker()
{
    return std::make_unique<TimerTicker>();
}

std::unique_ptr<SoundPlayer> createSoundPlayer()
{
    return std::make_unique<CanberraSoundPlayer>();
}

std::unique_ptr<WatchdogAgent> createWatchdogAgent(const QString &dataDirectory)
{
    return std::make_unique<XdgWatchdogAgent>(XdgWatchdogAgent::defaultConfig(dataDirectory));
}

std::unique_ptr<ScriptRunner> createScriptRunner()
{
    return std::make_unique<ProcessScriptRunner>();
}

std::unique_ptr<BrowserBridge> createBrowserBridge()
{
    auto bridge = std::make_unique<LocalBrowserBridge>();
    bridge->listen();
    return bridge;
}

std::unique_ptr<ProcessLauncher> createProcessLauncher()
{
    return std::make_unique<DetachedProcessLauncher>();
}

std::unique_ptr<HotKey> createHotKey()
{
    // An X11 grab through XWayland would hear the key only over the program's own windows.
    if (sessionCompositor() == Compositor::gnomeShell)
        return std::make_unique<GnomeShellHotKey>();
    if (std::unique_ptr<X11HotKey> key = X11HotKey::create())
        return key;
    return std::make_unique<SilentHotKey>();
}

void joinCompositorHotKey(Workspace &workspace, HotKey &hotKey)
{
    if (auto *kwin = qobject_cast<KWinScriptWorkspace *>(&workspace))
        QObject::connect(kwin, &KWinScriptWorkspace::hotKeyPressed, &hotKey, &HotKey::pressed, Qt::UniqueConnection);
}

std::unique_ptr<PanelWindows> createPanelWindows()
{
    if (std::unique_ptr<PanelWindows> x11 = createX11PanelWindows())
        return x11;
    return std::make_unique<NullPanelWindows>();
}

std::unique_ptr<MotionSetting> createMotionSetting()
{
    return std::make_unique<DesktopMotionSetting>();
}

bool compositorBackendChosen()
{
    return compositorWorkspaceMade;
}

bool compositorManagesShields()
{
    return compositorWorkspaceMade && sessionCompositor() == Compositor::wlroots;
}

bool shieldsAreManagedWindows()
{
    return compositorWorkspaceMade && sessionCompositor() == Compositor::kwin;
}

bool ownWindowsOnWayland()
{
    return QGuiApplication::platformName() == QLatin1String("wayland");
}

void prepareAhead()
{
    DesktopLauncher::prefetch();
    X11HotKey::lookUpAhead();
    X11Workspace::connectAhead();
}

} // namespace platform
