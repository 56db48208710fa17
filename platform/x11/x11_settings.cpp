#include "platform/x11/x11_settings.h"

#include "platform/x11/property_read.h"
#include "platform/x11/x11_atoms.h"

namespace platform {

std::optional<QByteArray> x11SettingsData()
{
    xcb_connection_t *c = toolkitConnection();
    if (!c)
        return std::nullopt;
    // Each use costs only the owner's and the property's trips: the atoms are asked once.
    const xcb_window_t owner = selectionOwner(c, atom(c, "_XSETTINGS_S0"));
    if (owner == XCB_WINDOW_NONE)
        return std::nullopt;
    const PropertyValue value =
        PropertyRead(c, owner, atom(c, "_XSETTINGS_SETTINGS"), XCB_GET_PROPERTY_TYPE_ANY, 1 << 16).answer();
    if (value.format != 8)
        return std::nullopt;
    return value.bytes();
}

} // namespace platform
