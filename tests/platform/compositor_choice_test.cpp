#include "platform/desktop/compositor_choice.h"

#include <gtest/gtest.h>

namespace {

using platform::Compositor;
using platform::CompositorFacts;

struct ChoiceCase {
    const char *name;
    CompositorFacts facts;
    Compositor expected;
};

const QString kGnome = QStringLiteral("org.gnome.Shell");
const QString kKWin = QStringLiteral("org.kde.KWin");
const QString kToplevels = QStringLiteral("zwlr_foreign_toplevel_manager_v1");

TEST(CompositorChoice, OneBackendFromWhatTheSessionOffers)
{
    const ChoiceCase cases[] = {
        {"x11 session", {false, true, {}, {}}, Compositor::x11},
        // A bus name alone does not make a Wayland session.
        {"x11 session with a kwin on the bus", {false, true, {kKWin}, {kToplevels}}, Compositor::x11},
        {"nothing at all", {false, false, {}, {}}, Compositor::none},
        {"plasma", {true, true, {kKWin}, {QStringLiteral("wl_seat")}}, Compositor::kwin},
        {"sway", {true, true, {}, {QStringLiteral("wl_seat"), kToplevels}}, Compositor::wlroots},
        {"sway without xwayland", {true, false, {}, {kToplevels}}, Compositor::wlroots},
        // The shell's own interface sees every window; the wlroots list would see them twice.
        {"gnome that also lists toplevels", {true, true, {kGnome}, {kToplevels}}, Compositor::gnomeShell},
        {"kwin that also lists toplevels", {true, true, {kKWin}, {kToplevels}}, Compositor::kwin},
        {"weston with xwayland", {true, true, {}, {QStringLiteral("wl_seat")}}, Compositor::x11},
        {"cage without xwayland", {true, false, {}, {QStringLiteral("wl_seat")}}, Compositor::none},
        // Names are exact: a look-alike is not the interface.
        {"a look-alike global", {true, false, {}, {kToplevels + QStringLiteral("x")}}, Compositor::none},
    };
    for (const ChoiceCase &c : cases)
        EXPECT_EQ(platform::chooseCompositor(c.facts), c.expected) << c.name;
}

} // namespace
