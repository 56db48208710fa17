/*
 * Builds the concrete object behind each platform interface and decides which of them speaks for
 * the desktop's windows. probeSession gathers the facts, chooseCompositor turns them into one
 * family, and the matching session function assembles workspace, hot key and shield policy. The
 * KWin and wlroots paths fall back to x11Session when their workspace cannot be made, and
 * x11Session itself ends in a NullWorkspace, so the session handed out holds a workspace and a hot
 * key on each path. The created objects belong to the caller; no reference to them is kept here.
 */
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
    // ListNames reports the names owned at this moment and starts no service. The call blocks for
    // at most 1000 ms; after a timeout the reply is an error message, so the type check below
    // returns an empty list.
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
    // Tells only that DISPLAY is set, not that the display answers; x11Session and createHotKey
    // still handle a null from the X11 create functions.
    facts.xDisplay = !env.value(QStringLiteral("DISPLAY")).isEmpty();
    // Outside Wayland chooseCompositor looks at xDisplay alone, so the bus call and the registry
    // probe, which could delay the start, are skipped.
    if (!facts.waylandSession)
        return facts;
    facts.sessionBusNames = compositorBusNames();
    // A probe without a result leaves the list empty, which rules out the wlroots family but not
    // the bus names found above.
    if (const std::optional<QStringList> globals = probeWaylandGlobals())
        facts.waylandGlobals = *globals;
    return facts;
}

// The session's parts when no compositor backend applies, or the chosen one could not be
// made: the X11 workspace sees only XWayland's windows there.
CompositorSession x11Session(Compositor compositor)
{
    // reachesCompositor stays false and shields stays at bypass, while compositor keeps the family
    // that was chosen: a KWin workspace that could not be made reads as kwin with
    // reachesCompositor false.
    CompositorSession session;
    session.compositor = compositor;
    if (std::unique_ptr<X11Workspace> x11 = X11Workspace::create())
        session.workspace = std::move(x11);
    else
        session.workspace = std::make_unique<NullWorkspace>();
    session.hotKey = createHotKey();
    return session;
}

CompositorSession gnomeShellSession()
{
    // Has no fallback, unlike the KWin and wlroots paths, as both parts are constructed directly;
    // shields keeps its default, bypass.
    CompositorSession session;
    session.compositor = Compositor::gnomeShell;
    session.reachesCompositor = true;
    session.workspace = std::make_unique<GnomeShellWorkspace>();
    // An X11 grab through XWayland would hear the key only over the program's own windows.
    session.hotKey = std::make_unique<GnomeShellHotKey>();
    return session;
}

CompositorSession kwinSession()
{
    // Tried before anything else is built, so a null can go straight to the X11 parts with nothing
    // to undo.
    std::unique_ptr<KWinScriptWorkspace> kwin = KWinScriptWorkspace::create();
    if (!kwin)
        return x11Session(Compositor::kwin);
    CompositorSession session;
    session.compositor = Compositor::kwin;
    session.reachesCompositor = true;
    // Has to exist before the connect below, which relays the script's signal into its pressed
    // signal; that way even a SilentHotKey reports the key.
    session.hotKey = createHotKey();
    // The KWin script's global shortcut is the key wherever the X11 grab does not hear it.
    QObject::connect(kwin.get(), &KWinScriptWorkspace::hotKeyPressed, session.hotKey.get(), &HotKey::pressed);
    // Moved only after the connect, since kwin is null from here on. The connection belongs to the
    // object, not to the pointer, and survives the move.
    session.workspace = std::move(kwin);
    session.shields = ShieldPolicy::managedByRole;
    return session;
}

CompositorSession wlrootsSession()
{
    WlrToplevelWorkspace::Options options;
    options.shieldTitle = QLatin1String(shieldTitle);
    std::unique_ptr<WlrToplevelWorkspace> wlroots = WlrToplevelWorkspace::create(options);
    if (!wlroots)
        return x11Session(Compositor::wlroots);
    CompositorSession session;
    session.compositor = Compositor::wlroots;
    session.reachesCompositor = true;
    session.workspace = std::move(wlroots);
    // No compositor signal is joined to it here, so the key is heard only through the X11 grab,
    // and without an X display not at all.
    session.hotKey = createHotKey();
    session.shields = ShieldPolicy::managedFullScreen;
    return session;
}

} // namespace

std::unique_ptr<InstanceLock> createInstanceLock(const QString &dataDirectory)
{
    return std::make_unique<FileInstanceLock>(dataDirectory + QLatin1Char('/') + QLatin1String(instanceLockFileName));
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
    // The silent key keeps the result non-null, which kwinSession needs for the target of its
    // connect.
    if (std::unique_ptr<X11HotKey> key = X11HotKey::create())
        return key;
    return std::make_unique<SilentHotKey>();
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

CompositorSession startCompositorSession()
{
    // x11 and none both end in x11Session and differ just in the recorded value. Without a default
    // label a compiler can warn when a new Compositor value is left out.
    switch (chooseCompositor(probeSession())) {
    case Compositor::gnomeShell: return gnomeShellSession();
    case Compositor::kwin: return kwinSession();
    case Compositor::wlroots: return wlrootsSession();
    case Compositor::x11: return x11Session(Compositor::x11);
    case Compositor::none: break;
    }
    return x11Session(Compositor::none);
}

bool ownWindowsOnWayland()
{
    // The name is empty until a QGuiApplication exists, so an earlier call answers false.
    return QGuiApplication::platformName() == QLatin1String("wayland");
}

void prepareAhead()
{
    DesktopLauncher::prefetch();
    X11HotKey::lookUpAhead();
    X11Workspace::connectAhead();
}

} // namespace platform
