#pragma once

#include "platform/motion_setting.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace platform {

class PortalAnimations;

// The Linux desktop's word on motion. Less motion is asked for when any of these says so:
// the X settings entry Gtk/EnableAnimations is 0; GSettings' org.gnome.desktop.interface
// enable-animations is false (through the desktop's settings portal, kept current by its
// change signal); KDE's AnimationDurationFactor is 0 in kdeglobals; GTK's settings.ini
// turns gtk-enable-animations off.
class DesktopMotionSetting final : public MotionSetting {
public:
    DesktopMotionSetting();
    ~DesktopMotionSetting() override;
    bool reduceMotion() const override;

private:
    std::unique_ptr<PortalAnimations> portal_;
};

// The value of an integer entry in the contents of the X settings property; nothing when
// the entry is missing, of another type or the data is malformed.
std::optional<qint32> xsettingsInteger(const QByteArray &data, const QByteArray &name);

// What the desktop's configuration files say, looked up in the user's configuration
// folders: true when kdeglobals or a GTK settings.ini asks for no animation.
bool configFilesReduceMotion();

} // namespace platform
