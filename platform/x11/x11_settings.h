#pragma once

#include <QByteArray>
#include <optional>

namespace platform {

// The X settings manager's settings as its selection owner publishes them (the contents of
// _XSETTINGS_SETTINGS), read afresh on the toolkit's own connection; nothing without an X
// display or a settings manager.
std::optional<QByteArray> x11SettingsData();

} // namespace platform
