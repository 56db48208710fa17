// Which backend a session gets, from what was probed at start.
#include "platform/desktop/compositor_choice.h"

#include <gtest/gtest.h>

namespace {

using platform::Compositor;
using platform::CompositorFacts;

TEST(CompositorChoice, PicksOneBackendFromWhatTheSessionOffers)
{
    const struct {
        const char *name;
        CompositorFacts facts;
        Compositor expected;
    } cases[] = {
        {"X11 session", {false, true, {}, {}}, Compositor::x11},
        // A Shell on the bus of an X11 session is the X11 window manager's business.
        {"X11 session with GNOME Shell", {false, true, {QStringLiteral("org.gnome.Shell")}, {}}, Compositor::x11},
        {"no display at all", {false, false, {}, {}}, Compositor::none},
        {"GNOME on Wayland", {true, true, {QStringLiteral("org.gnome.Shell")}, {}}, Compositor::gnomeShell},
        {"GNOME on Wayland without XWayland",
         {true, false, {QStringLiteral("org.gnome.Shell")}, {}},
         Compositor::gnomeShell},
        // Names alone: a session type or desktop name does not make it GNOME.
        {"unknown Wayland compositor with XWayland",
         {true, true, {QStringLiteral("org.freedesktop.Notifications")}, {}},
         Compositor::x11},
        {"unknown Wayland compositor without XWayland", {true, false, {}, {}}, Compositor::none},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::chooseCompositor(c.facts), c.expected) << c.name;
}

} // namespace
