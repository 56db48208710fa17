#pragma once

// A headless phoc of the test's own (see XwaylandOnDemand): a wlroots compositor that offers
// zwlr_foreign_toplevel_manager_v1 and no IPC of its own. It needs XWayland besides for its
// keyboard: with no input device (headless) it makes its seat only for XWayland, and without
// a seat no window can be activated or typed into.

#include "tests/wlroots/xwayland_on_demand.h"

namespace phoctest {

class PhocServer final : public wltest::XwaylandOnDemand {
public:
    PhocServer() : XwaylandOnDemand(QStringLiteral("phoc")) {}

private:
    QStringList command() override;
};

} // namespace phoctest
