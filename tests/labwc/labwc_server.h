#pragma once

// A headless labwc of the test's own (see XwaylandOnDemand): a wlroots compositor that offers
// zwlr_foreign_toplevel_manager_v1, no IPC of its own, and minimises a window when asked. It
// is not on this machine's generation: it always runs from the Debian 13 root.

#include "tests/wlroots/xwayland_on_demand.h"

namespace labwctest {

class LabwcServer final : public wltest::XwaylandOnDemand {
public:
    LabwcServer() : XwaylandOnDemand(QStringLiteral("labwc")) {}

private:
    QStringList command() override;
};

} // namespace labwctest
