#pragma once

#include <xcb/xcb.h>

namespace platform {

// The toolkit's own X connection, so that requests made on it and the toolkit's own stay in
// order; nothing without an X display.
xcb_connection_t *toolkitConnection();

// The atom of a name, asked of the server once for each connection and name: atoms live as
// long as the server does.
xcb_atom_t atom(xcb_connection_t *c, const char *name);

// The window that owns a selection, asked now; none without a connection or an owner.
xcb_window_t selectionOwner(xcb_connection_t *c, xcb_atom_t selection);

} // namespace platform
