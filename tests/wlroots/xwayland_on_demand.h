#pragma once

// A headless wlroots compositor that holds XWayland's sockets itself and starts XWayland when
// the first X client comes (phoc, labwc). It runs XWayland always: the program's own windows
// are X11 windows. It is ready once XWayland has answered on its display and let this process
// in.

#include "tests/wlroots/headless_compositor.h"

namespace wltest {

class XwaylandOnDemand : public HeadlessCompositor {
public:
    QString xDisplay() const override { return xDisplay_; }

protected:
    explicit XwaylandOnDemand(QString name) : HeadlessCompositor(std::move(name), true) {}

    bool ready() const override;
    void addEnvironment(QProcessEnvironment &env) const override;
    void stopped() override { xDisplay_.clear(); }

private:
    // The X display whose socket the compositor holds for its XWayland; empty before it does.
    QString heldXDisplay() const;
    // The X display once XWayland answers on it and lets this process in.
    mutable QString xDisplay_;
};

} // namespace wltest
