#pragma once

#include "platform/wayland/shell_extension.h"

#include <QDBusAbstractInterface>
#include <QDBusConnection>

namespace platform {

// What the program's Shell extension announces on the session bus, as signals of this object:
// each is heard once something connects to it, and only from the shell's own connection.
class ShellExtensionSignals : public QDBusAbstractInterface {
    Q_OBJECT
public:
    ShellExtensionSignals(const QDBusConnection &bus, QObject *parent)
        : QDBusAbstractInterface(QStringLiteral("org.gnome.Shell"), QLatin1String(shellExtension::kObjectPath),
                                 shellExtension::kInterface, bus, parent)
    {}

signals:
    // The windows changed in a way the extension does not tell one by one: read the list again.
    void WindowsChanged();
    void FocusChanged(qulonglong id);
    void WindowAdded(qulonglong id);
    // A task list or the like asked for the window.
    void ActivationRequested(qulonglong id);
    // The thought hot key, held by the shell; `time` is the shell's time stamp of the press.
    void HotKeyPressed(uint time);
};

} // namespace platform
