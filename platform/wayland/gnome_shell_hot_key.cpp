#include "platform/wayland/gnome_shell_hot_key.h"

#include "platform/wayland/shell_extension_signals.h"

namespace platform {

GnomeShellHotKey::GnomeShellHotKey(QDBusConnection bus) : subscribed_(bus.isConnected())
{
    auto *extension = new ShellExtensionSignals(bus, this);
    // The shell's time stamp is not the X server's: activating a window with it would fail, so
    // the press is told without it.
    connect(extension, &ShellExtensionSignals::HotKeyPressed, this, &HotKey::pressed);
}

} // namespace platform
