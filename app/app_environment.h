#pragma once

#include "platform/compositor_session.h"
#include "platform/desktop/status_item.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class JSONStore;
class PhoneLink;

namespace platform {
class BrowserBridge;
class InstanceLock;
class MotionSetting;
class ProcessLauncher;
class ScriptRunner;
class SoundPlayer;
class Ticker;
class WatchdogAgent;
} // namespace platform

// The outside world the program runs in. Anything left empty is made for the real desktop
// at launch; tests put their fakes in.
struct AppEnvironment {
    std::optional<QString> dataDirectory;
    const Clock *clock = nullptr;
    // Who manages the windows: the workspace, the hot key and the shields' policy.
    platform::CompositorSession compositor;
    std::unique_ptr<platform::Ticker> ticker;
    std::unique_ptr<platform::SoundPlayer> sound;
    std::unique_ptr<platform::WatchdogAgent> watchdog;
    std::unique_ptr<platform::ScriptRunner> scripts;
    std::unique_ptr<platform::BrowserBridge> browserBridge;
    std::unique_ptr<platform::ProcessLauncher> launcher;
    std::unique_ptr<platform::InstanceLock> instanceLock;
    // Whether the desktop asks for less motion: every fade and breathing follows it.
    std::unique_ptr<platform::MotionSetting> motion;
    platform::StatusItem::Kind statusItemKind = platform::StatusItem::Kind::automatic;
    // Shows a problem the user must know of; empty for a message box.
    std::function<void(const QString &)> showNotice;
    // Asks whether to quit although files could not be saved; true to quit. Empty for a
    // message box.
    std::function<bool(const QString &)> askQuitAnyway;
    // Makes the phone link; empty for the real one.
    std::function<std::unique_ptr<PhoneLink>(JSONStore &, std::function<void(const QString &)>)> phoneLinkFactory;
    // Ends the program's event loop once quitting is granted; empty for the application's.
    std::function<void()> endEventLoop;

    AppEnvironment();
    AppEnvironment(AppEnvironment &&) noexcept;
    ~AppEnvironment();
};
