#pragma once

#include "platform/hot_key.h"

#include <QDBusConnection>

namespace platform {

// The thought hot key on a GNOME Shell Wayland session: the program's Shell extension holds
// the combination as a shell key binding and tells the program of each press.
class GnomeShellHotKey final : public HotKey {
    Q_OBJECT
public:
    explicit GnomeShellHotKey(QDBusConnection bus = QDBusConnection::sessionBus());

    bool isRegistered() const override { return subscribed_; }
    quint32 lastPressTime() const override { return 0; }

private:
    bool subscribed_ = false;
};

} // namespace platform
