#include "platform/wayland/gnome_shell_hot_key.h"

#include "platform/wayland/shell_extension.h"

namespace platform {

GnomeShellHotKey::GnomeShellHotKey(QDBusConnection bus)
{
    subscribed_ = bus.connect(QStringLiteral("org.gnome.Shell"), QLatin1String(shellExtension::kObjectPath),
                              QLatin1String(shellExtension::kInterface), QStringLiteral("HotKeyPressed"), this,
                              SLOT(onPressed(uint)));
}

void GnomeShellHotKey::onPressed(uint)
{
    // The shell's time stamp is not the X server's: activating a window with it would fail.
    emit pressed();
}

} // namespace platform
