// A shield of the program over a blocked window on a headless labwc, a compositor with no IPC
// of its own that minimises a window when asked: the blocked native window is hidden, the user
// brings it back from a task list, and the program's X window through XWayland goes up over
// it, full screen, and holds the keyboard whatever window the user brings forward next.
#include "platform/backends.h"
#include "platform/wayland/wlr_toplevel_workspace.h"
#include "tests/labwc/labwc_server.h"
#include "tests/wlroots/bound_workspace.h"
#include "tests/wlroots/shield_holds_keyboard.h"
#include "tests/wlroots/toplevel_probe.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using labwctest::LabwcServer;
using platform::WlrToplevelWorkspace;
using wltest::appOf;

constexpr int kWaitMs = 10000;
const QString kBlocked = QStringLiteral("org.example.Blocked");
const QString kAllowed = QStringLiteral("org.example.Allowed");

class ShieldLabwc : public ::testing::Test {
protected:
    void SetUp() override
    {
        qunsetenv("SWAYSOCK");
        ASSERT_TRUE(labwc.start()) << qPrintable(labwc.problem());
        display = labwc.xDisplay();
        ASSERT_FALSE(display.isEmpty()) << "labwc runs no XWayland";
    }

    LabwcServer labwc;
    QString display;
};

TEST_F(ShieldLabwc, AReachForAHiddenWindowBringsAShieldThatHoldsTheKeyboard)
{
    WlrToplevelWorkspace::Options options;
    options.display = labwc.waylandDisplay().toLocal8Bit();
    options.shieldTitle = QLatin1String(platform::shieldTitle);
    auto workspace = wltest::boundWorkspace(options);
    ASSERT_TRUE(workspace && workspace->isBound());
    // A native Wayland window of the blocked application, which prints what is typed into it.
    wltest::TestWindow blocked = labwc.startWindow(kBlocked, QStringLiteral("Blocked"));
    ASSERT_TRUE(blocked);
    auto allowed = labwc.startClient({"--app-id", kAllowed, "--title", "Allowed"});
    ASSERT_TRUE(allowed);
    wltest::ToplevelProbe probe(labwc);
    ASSERT_TRUE(probe.ok());
    ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(*workspace, kBlocked) && appOf(*workspace, kAllowed); }, kWaitMs));

    // The session hid the blocked window.
    ASSERT_TRUE(workspace->hide(*appOf(*workspace, kBlocked)));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return probe.has(QStringLiteral("Blocked"), QStringLiteral("minimized")); }, kWaitMs))
        << qPrintable(probe.story());

    // The user brings it back from a task list: the shield goes up.
    wltest::shieldHoldsTheKeyboard(labwc, *workspace, probe, *blocked, kBlocked, display);
}

} // namespace
