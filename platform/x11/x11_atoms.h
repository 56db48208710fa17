#pragma once

#include <QList>

#include <xcb/xcb.h>

#include <cstdint>

namespace platform {

// The toolkit's own X connection, so that requests made on it and the toolkit's own stay in
// order; nothing without an X display.
xcb_connection_t *toolkitConnection();

// The atom of a name, asked of the server once for each connection and name: atoms live as
// long as the server does.
xcb_atom_t atom(xcb_connection_t *c, const char *name);

// A property read without waiting: `ask` sends the request, `values` takes its answer. A
// window that has gone meanwhile reads as empty, and its error goes nowhere else.
class PropertyRead {
public:
    PropertyRead() = default;
    PropertyRead(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint32_t count);
    PropertyRead(PropertyRead &&other) noexcept;
    PropertyRead &operator=(PropertyRead &&other) noexcept;
    PropertyRead(const PropertyRead &) = delete;
    PropertyRead &operator=(const PropertyRead &) = delete;
    // An answer never taken is let go.
    ~PropertyRead();
    // The 32-bit values the property holds (at most the number asked for); empty when it is
    // unset, of another type or format, or the window is gone.
    QList<uint32_t> values();

private:
    xcb_connection_t *c_ = nullptr;
    xcb_get_property_cookie_t cookie_{};
    bool sent_ = false;
};

// One property's 32-bit values, read at once (see PropertyRead).
QList<uint32_t> property32(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                           uint32_t count);

} // namespace platform
