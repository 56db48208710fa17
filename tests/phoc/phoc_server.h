#pragma once

// A headless phoc of the test's own (see HeadlessCompositor): a wlroots compositor that
// offers zwlr_foreign_toplevel_manager_v1 and no IPC of its own. It runs XWayland always:
// with no input device (headless) it makes its seat only for XWayland, and without a seat
// no window can be activated or typed into.

#include "tests/wlroots/headless_compositor.h"

namespace phoctest {

class PhocServer final : public wltest::HeadlessCompositor {
public:
    PhocServer() : HeadlessCompositor(QStringLiteral("phoc"), true) {}
    ~PhocServer() override = default;

    QString xDisplay() const override;

private:
    QStringList command() override;
    bool ready() const override;
    void addEnvironment(QProcessEnvironment &env) const override;
    void stopped() override { xDisplay_.clear(); }
    // The X display whose socket the compositor holds for its XWayland; empty before it does.
    QString heldXDisplay() const;
    // The X display once XWayland answers on it and lets this process in.
    mutable QString xDisplay_;
};

} // namespace phoctest
