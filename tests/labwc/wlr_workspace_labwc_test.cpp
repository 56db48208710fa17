// The wlroots workspace against a real headless labwc, a compositor that offers
// zwlr_foreign_toplevel_manager_v1, no IPC of its own, and minimises a window when asked, with
// native Wayland applications. What the compositor did is read through a probe of its own on
// the same protocol.
#include "platform/wayland/wlr_toplevel_workspace.h"
#include "tests/labwc/labwc_server.h"
#include "tests/wlroots/bound_workspace.h"
#include "tests/wlroots/toplevel_probe.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using labwctest::LabwcServer;
using platform::RunningApp;
using platform::WlrToplevelWorkspace;
using wltest::appOf;

constexpr int kWaitMs = 10000;
const QString kWriter = QStringLiteral("org.example.Writer");
const QString kChatter = QStringLiteral("org.example.Chatter");

class WlrWorkspaceLabwc : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Nothing of a sway the tests run beside is this compositor's.
        qunsetenv("SWAYSOCK");
        ASSERT_TRUE(labwc.start()) << qPrintable(labwc.problem());
        writer = labwc.startClient({"--app-id", kWriter, "--title", "Draft"});
        chatter = labwc.startClient({"--app-id", kChatter, "--title", "Chat"});
        ASSERT_TRUE(writer && chatter);
        WlrToplevelWorkspace::Options options;
        options.display = labwc.waylandDisplay().toLocal8Bit();
        workspace = wltest::boundWorkspace(options);
        ASSERT_TRUE(workspace && workspace->isBound());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return appOf(*workspace, kWriter) && appOf(*workspace, kChatter); }, kWaitMs));
        probe = std::make_unique<wltest::ToplevelProbe>(labwc);
        ASSERT_TRUE(probe->ok());
    }
    // The program hides the chatter: the compositor minimises it, and the workspace sees so.
    void hideChatter()
    {
        ASSERT_TRUE(workspace->hide(*appOf(*workspace, kChatter)));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return probe->has(QStringLiteral("Chat"), QStringLiteral("minimized")); }, kWaitMs))
            << "the compositor did not minimise the window\n"
            << qPrintable(probe->story());
        ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(*workspace, kChatter)->isHidden; }, kWaitMs));
    }

    LabwcServer labwc;
    std::unique_ptr<QProcess> writer, chatter;
    std::unique_ptr<WlrToplevelWorkspace> workspace;
    std::unique_ptr<wltest::ToplevelProbe> probe;
};

TEST_F(WlrWorkspaceLabwc, TheRegistryProbeChoosesThisBackend)
{
    EXPECT_EQ(wltest::registryChoosesWlroots(labwc.waylandDisplay()), true);
}

TEST_F(WlrWorkspaceLabwc, AHiddenWindowIsMinimisedAndShownAgain)
{
    QSignalSpy shown(workspace.get(), &platform::Workspace::applicationShown);
    hideChatter();
    EXPECT_FALSE(probe->has(QStringLiteral("Draft"), QStringLiteral("minimized"))) << "an unasked window was hidden";
    EXPECT_FALSE(appOf(*workspace, kWriter)->isHidden);

    ASSERT_TRUE(workspace->unhide(*appOf(*workspace, kChatter)));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return probe->states(QStringLiteral("Chat")) && !probe->has(QStringLiteral("Chat"), "minimized"); },
        kWaitMs))
        << qPrintable(probe->story());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !shown.isEmpty() && shown.last().first().value<RunningApp>().bundleID == kChatter; }, kWaitMs));
    EXPECT_FALSE(appOf(*workspace, kChatter)->isHidden);
}

// The user reaches for the hidden window from a task list, each way a task list has: the
// compositor gives it back, and the workspace tells the program (whose shield waits for it).
struct Reach {
    const char *what;
    const char *order;
    void (platform::Workspace::*told)(const RunningApp &);
};

TEST_F(WlrWorkspaceLabwc, AReachForAHiddenWindowIsTold)
{
    const Reach reaches[] = {
        {"brought forward", "activate", &platform::Workspace::applicationActivated},
        {"unminimised", "unminimize", &platform::Workspace::applicationShown},
    };
    for (const Reach &reach : reaches) {
        SCOPED_TRACE(reach.what);
        hideChatter();
        QSignalSpy told(workspace.get(), reach.told);
        probe->order(QString::fromLatin1(reach.order), QStringLiteral("Chat"));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !told.isEmpty() && told.last().first().value<RunningApp>().bundleID == kChatter; }, kWaitMs))
            << qPrintable(probe->story());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !appOf(*workspace, kChatter)->isHidden; }, kWaitMs));
    }
}

TEST_F(WlrWorkspaceLabwc, ActivatesTellsTheUsersActivationAndClosesPolitely)
{
    // The program's request.
    QSignalSpy activated(workspace.get(), &platform::Workspace::applicationActivated);
    ASSERT_TRUE(workspace->activate(*appOf(*workspace, kWriter)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe->activeTitle() == QStringLiteral("Draft"); }, kWaitMs))
        << qPrintable(probe->story());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !activated.isEmpty() && activated.last().first().value<RunningApp>().bundleID == kWriter; },
        kWaitMs));
    EXPECT_EQ(workspace->frontmostApplication()->bundleID, kWriter);

    // The user's, from a task list: told as the activation it is.
    probe->order(QStringLiteral("activate"), QStringLiteral("Chat"));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return activated.last().first().value<RunningApp>().bundleID == kChatter; }, kWaitMs))
        << qPrintable(probe->story());

    ASSERT_TRUE(workspace->terminate(*appOf(*workspace, kWriter)));
    EXPECT_TRUE(writer->waitForFinished(kWaitMs)) << "the close request did not end the application";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !appOf(*workspace, kWriter); }, kWaitMs));
    EXPECT_TRUE(appOf(*workspace, kChatter));
}

} // namespace
