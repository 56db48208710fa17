#pragma once

#include "platform/panel_windows.h"

#include <memory>

namespace platform {

// The panels' and the backdrop's window hints, on the toolkit's own X connection so that
// these requests and the toolkit's stay in order. Nothing where the toolkit has no X
// connection.
std::unique_ptr<PanelWindows> createX11PanelWindows();

} // namespace platform
