// A shield of the program over a blocked window on a headless phoc, a compositor with no IPC
// of its own that keeps a window in sight when asked to minimise it: the program's X window
// through XWayland, put up when the user brings a blocked native window forward, is full
// screen and gets the keyboard, and keeps it whatever window the user brings forward next:
// what is typed reaches the shield, not the window.
#include "platform/backends.h"
#include "platform/wayland/wlr_toplevel_workspace.h"
#include "tests/phoc/phoc_server.h"
#include "tests/wlroots/bound_workspace.h"
#include "tests/wlroots/shield_holds_keyboard.h"
#include "tests/wlroots/toplevel_probe.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using phoctest::PhocServer;
using platform::WlrToplevelWorkspace;
using wltest::appOf;

constexpr int kWaitMs = 10000;
const QString kBlocked = QStringLiteral("org.example.Blocked");
const QString kAllowed = QStringLiteral("org.example.Allowed");

class ShieldPhoc : public ::testing::Test {
protected:
    void SetUp() override
    {
        qunsetenv("SWAYSOCK");
        ASSERT_TRUE(phoc.start()) << qPrintable(phoc.problem());
        display = phoc.xDisplay();
        ASSERT_FALSE(display.isEmpty()) << "phoc runs no XWayland";
    }

    std::unique_ptr<WlrToplevelWorkspace> connect()
    {
        WlrToplevelWorkspace::Options options;
        options.display = phoc.waylandDisplay().toLocal8Bit();
        options.shieldTitle = QLatin1String(platform::shieldTitle);
        return wltest::boundWorkspace(options);
    }
    // A native Wayland window of the blocked application, which prints what is typed into it.
    bool startBlocked()
    {
        app = phoc.startWindow(kBlocked, QStringLiteral("Blocked"));
        return app != nullptr;
    }

    PhocServer phoc;
    QString display;
    wltest::TestWindow app;
};

TEST_F(ShieldPhoc, HoldsTheKeyboardFullScreenWhateverTheUserBringsForward)
{
    auto workspace = connect();
    ASSERT_TRUE(workspace && workspace->isBound());
    ASSERT_TRUE(startBlocked());
    auto allowed = phoc.startClient({"--app-id", kAllowed, "--title", "Allowed"});
    ASSERT_TRUE(allowed);
    wltest::ToplevelProbe probe(phoc);
    ASSERT_TRUE(probe.ok());
    ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(*workspace, kBlocked) && appOf(*workspace, kAllowed); }, kWaitMs));

    // The user brings the blocked window forward from a task list: the shield goes up.
    wltest::shieldHoldsTheKeyboard(phoc, *workspace, probe, *app, kBlocked, display);
}

} // namespace
