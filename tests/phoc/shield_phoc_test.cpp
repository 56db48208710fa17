// A shield of the program over a blocked window on a headless phoc, a compositor with no IPC
// of its own that keeps a window in sight when asked to minimise it: the program's X window
// through XWayland, put up when the user brings a blocked native window forward, is full
// screen and gets the keyboard, and keeps it whatever window the user brings forward next:
// what is typed reaches the shield, not the window.
#include "platform/backends.h"
#include "platform/wayland/wlr_toplevel_workspace.h"
#include "tests/phoc/phoc_server.h"
#include "tests/wlroots/bound_workspace.h"
#include "tests/wlroots/managed_shield.h"
#include "tests/wlroots/toplevel_probe.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using phoctest::PhocServer;
using platform::RunningApp;
using platform::WlrToplevelWorkspace;
using testsupport::StandInShield;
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
    std::unique_ptr<StandInShield> shield;
    QObject::connect(workspace.get(), &platform::Workspace::applicationActivated, [&](const RunningApp &a) {
        if (a.bundleID == kBlocked && !shield)
            shield = wltest::managedShield(display);
    });
    probe.order(QStringLiteral("activate"), QStringLiteral("Blocked"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shield != nullptr; }, kWaitMs)) << "no activation was told";
    ASSERT_TRUE(shield->ok());
    const QString shieldTitle = QLatin1String(platform::shieldTitle);
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe.has(shieldTitle, QStringLiteral("fullscreen")); }, kWaitMs))
        << "the shield is not full screen:\n"
        << qPrintable(probe.story());

    // What the user does while the shield shows; each time, what is typed next reaches the
    // shield and nothing reaches the blocked window.
    const QList<QPair<const char *, QString>> reaches = {
        {"the shield just went up", {}},
        {"the user brings the blocked window forward again", QStringLiteral("Blocked")},
        {"the user brings an allowed window forward", QStringLiteral("Allowed")},
    };
    for (const auto &[what, title] : reaches) {
        SCOPED_TRACE(what);
        if (!title.isEmpty()) {
            const qsizetype before = probe.story().size();
            probe.order(QStringLiteral("activate"), title);
            // The compositor did as the user asked before the shield took the keyboard back.
            const QRegularExpression told(QStringLiteral("window \\d+ activated\\S* \\S+ %1\n").arg(title));
            EXPECT_TRUE(QTest::qWaitFor([&] { return probe.story().mid(before).contains(told); }, kWaitMs))
                << qPrintable(probe.story());
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return probe.activeTitle() == shieldTitle; }, kWaitMs))
            << "the shield does not have the keyboard:\n"
            << qPrintable(probe.story());
        EXPECT_TRUE(wltest::keysReachShield(phoc, *shield)) << "no key reached the shield";
        EXPECT_FALSE(app->readAllStandardOutput().contains("typed")) << "the blocked window got the keys";
    }

    // The shield goes: the compositor forgets it, and the keyboard is the user's again.
    shield.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !probe.states(shieldTitle).has_value(); }, kWaitMs))
        << qPrintable(probe.story());
    probe.order(QStringLiteral("activate"), QStringLiteral("Blocked"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe.activeTitle() == QStringLiteral("Blocked"); }, kWaitMs))
        << qPrintable(probe.story());
}

} // namespace
