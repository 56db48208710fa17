// The wlroots workspace against a real headless phoc, a compositor that offers only
// zwlr_foreign_toplevel_manager_v1 (no IPC of its own) and keeps a window in sight when asked
// to minimise it, with native Wayland applications. What the compositor did is read through
// a probe of its own on the same protocol.
#include "platform/desktop/compositor_choice.h"
#include "platform/wayland/wayland_globals_probe.h"
#include "platform/wayland/wlr_toplevel_workspace.h"
#include "tests/phoc/phoc_server.h"
#include "tests/wlroots/bound_workspace.h"
#include "tests/wlroots/toplevel_probe.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using phoctest::PhocServer;
using platform::RunningApp;
using platform::WlrToplevelWorkspace;
using wltest::appOf;

constexpr int kWaitMs = 10000;
const QString kWriter = QStringLiteral("org.example.Writer");
const QString kChatter = QStringLiteral("org.example.Chatter");

class WlrWorkspacePhoc : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Nothing of a sway the tests run beside is this compositor's.
        qunsetenv("SWAYSOCK");
        ASSERT_TRUE(phoc.start()) << qPrintable(phoc.problem());
    }

    std::unique_ptr<WlrToplevelWorkspace> connect()
    {
        WlrToplevelWorkspace::Options options;
        options.display = phoc.waylandDisplay().toLocal8Bit();
        return wltest::boundWorkspace(options);
    }

    PhocServer phoc;
};

TEST_F(WlrWorkspacePhoc, TheRegistryProbeChoosesThisBackend)
{
    const std::optional<QStringList> globals = platform::probeWaylandGlobals(phoc.waylandDisplay().toLocal8Bit(), 5000);
    ASSERT_TRUE(globals);
    platform::CompositorFacts facts;
    facts.waylandSession = true;
    facts.waylandGlobals = *globals;
    EXPECT_EQ(platform::chooseCompositor(facts), platform::Compositor::wlroots);
}

TEST_F(WlrWorkspacePhoc, AHideTheCompositorRefusesIsToldAndTheWindowStaysInSight)
{
    auto writer = phoc.startClient({"--app-id", kWriter, "--title", "Draft"});
    auto chatter = phoc.startClient({"--app-id", kChatter, "--title", "Chat"});
    ASSERT_TRUE(writer && chatter);
    auto workspace = connect();
    ASSERT_TRUE(workspace && workspace->isBound());
    ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(*workspace, kWriter) && appOf(*workspace, kChatter); }, kWaitMs));
    wltest::ToplevelProbe probe(phoc);
    ASSERT_TRUE(probe.ok());

    QSignalSpy keptInSight(workspace.get(), &platform::Workspace::applicationKeptInSight);
    QSignalSpy withdrawn(workspace.get(), &platform::Workspace::applicationWithdrawn);
    ASSERT_TRUE(workspace->hide(*appOf(*workspace, kChatter)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !keptInSight.isEmpty(); }, kWaitMs)) << "a refused minimise was not told\n"
                                                                                  << qPrintable(probe.story());
    EXPECT_EQ(keptInSight.first().first().value<RunningApp>().bundleID, kChatter);
    // The compositor's own word: the window is there and not minimised.
    ASSERT_TRUE(probe.states(QStringLiteral("Chat")).has_value());
    EXPECT_FALSE(probe.has(QStringLiteral("Chat"), QStringLiteral("minimized"))) << qPrintable(probe.story());
    EXPECT_FALSE(appOf(*workspace, kChatter)->isHidden);
    EXPECT_TRUE(withdrawn.isEmpty());

    // Each request is told again: the engine asks every pass, and says it once.
    ASSERT_TRUE(workspace->hide(*appOf(*workspace, kChatter)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return keptInSight.size() == 2; }, kWaitMs));
}

TEST_F(WlrWorkspacePhoc, ActivatesTellsTheUsersActivationAndClosesPolitely)
{
    auto writer = phoc.startClient({"--app-id", kWriter, "--title", "Draft"});
    auto chatter = phoc.startClient({"--app-id", kChatter, "--title", "Chat"});
    ASSERT_TRUE(writer && chatter);
    wltest::ToplevelProbe probe(phoc);
    ASSERT_TRUE(probe.ok());
    auto workspace = connect();
    ASSERT_TRUE(workspace);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(*workspace, kWriter) && appOf(*workspace, kChatter); }, kWaitMs));

    // The program's request.
    QSignalSpy activated(workspace.get(), &platform::Workspace::applicationActivated);
    ASSERT_TRUE(workspace->activate(*appOf(*workspace, kWriter)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.activeTitle() == QStringLiteral("Draft"); }, kWaitMs))
        << qPrintable(probe.story());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !activated.isEmpty() && activated.last().first().value<RunningApp>().bundleID == kWriter; },
        kWaitMs));
    EXPECT_EQ(workspace->frontmostApplication()->bundleID, kWriter);

    // The user's, from a task list: told as the activation it is.
    probe.order(QStringLiteral("activate"), QStringLiteral("Chat"));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return activated.last().first().value<RunningApp>().bundleID == kChatter; }, kWaitMs))
        << qPrintable(probe.story());

    ASSERT_TRUE(workspace->terminate(*appOf(*workspace, kWriter)));
    EXPECT_TRUE(writer->waitForFinished(kWaitMs)) << "the close request did not end the application";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !appOf(*workspace, kWriter); }, kWaitMs));
    EXPECT_TRUE(appOf(*workspace, kChatter));
}

} // namespace
