// The wlroots workspace against a real headless sway with native Wayland applications.
#include "platform/desktop/compositor_choice.h"
#include "platform/wayland/wayland_globals_probe.h"
#include "platform/wayland/wlr_toplevel_workspace.h"
#include "tests/sway/sway_server.h"
#include "tests/wlroots/bound_workspace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using platform::RunningApp;
using platform::WlrToplevelWorkspace;
using swaytest::SwayServer;
using wltest::appOf;

const QString kWriter = QStringLiteral("org.example.Writer");
const QString kChatter = QStringLiteral("org.example.Chatter");

// Where a window stands in sway's tree: its workspace ("__i3_scratch" for the scratchpad)
// and whether it floats there.
struct TreePlace {
    QString workspace;
    bool floating = false;
};

// The place of the window with that title; nothing when none has it.
std::optional<TreePlace> placeIn(const QJsonObject &node, const QString &title, const TreePlace &around = {})
{
    TreePlace here = around;
    if (node.value(QLatin1String("type")).toString() == QLatin1String("workspace"))
        here.workspace = node.value(QLatin1String("name")).toString();
    if (node.contains(QLatin1String("app_id")) && node.value(QLatin1String("name")).toString() == title)
        return here;
    for (const char *list : {"nodes", "floating_nodes"}) {
        TreePlace inside = here;
        inside.floating = here.floating || qstrcmp(list, "floating_nodes") == 0;
        for (const QJsonValue &child : node.value(QLatin1String(list)).toArray())
            if (std::optional<TreePlace> found = placeIn(child.toObject(), title, inside))
                return found;
    }
    return std::nullopt;
}

class WlrWorkspaceSway : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sway.start()) << qPrintable(sway.problem()); }

    std::unique_ptr<WlrToplevelWorkspace> connect()
    {
        WlrToplevelWorkspace::Options options;
        options.display = sway.waylandDisplay().toLocal8Bit();
        options.swaySocket = sway.swaySocket();
        options.reconnectMs = 200;
        return wltest::boundWorkspace(options);
    }
    std::optional<TreePlace> treePlaceOf(const QString &title) const
    {
        return placeIn(QJsonDocument::fromJson(sway.ask({QStringLiteral("-t"), QStringLiteral("get_tree")})).object(),
                       title);
    }
    // The workspace a window stands on; empty when no window has that title.
    QString placeOf(const QString &title) const
    {
        const std::optional<TreePlace> place = treePlaceOf(title);
        return place ? place->workspace : QString();
    }

    SwayServer sway;
};

TEST_F(WlrWorkspaceSway, TheRegistryProbeChoosesThisBackend)
{
    const std::optional<QStringList> globals = platform::probeWaylandGlobals(sway.waylandDisplay().toLocal8Bit(), 5000);
    ASSERT_TRUE(globals);
    platform::CompositorFacts facts;
    facts.waylandSession = true;
    facts.waylandGlobals = *globals;
    EXPECT_EQ(platform::chooseCompositor(facts), platform::Compositor::wlroots);
}

TEST_F(WlrWorkspaceSway, HidesThroughTheScratchpadWhereMinimisingIsRefusedAndBringsBack)
{
    auto writer = sway.startClient({"--app-id", kWriter, "--title", "Draft"});
    auto chatter = sway.startClient({"--app-id", kChatter, "--title", "Chat", "--map-later", "4000"});
    ASSERT_TRUE(writer && chatter);
    auto workspace = connect();
    ASSERT_TRUE(workspace && workspace->isBound());
    ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(*workspace, kWriter) && appOf(*workspace, kChatter); }, 10000));
    const RunningApp chat = *appOf(*workspace, kChatter);
    EXPECT_FALSE(chat.isHidden);
    EXPECT_EQ(placeOf(QStringLiteral("Chat")), QStringLiteral("1"));

    QSignalSpy withdrawn(workspace.get(), &platform::Workspace::applicationWithdrawn);
    QSignalSpy shown(workspace.get(), &platform::Workspace::applicationShown);
    QSignalSpy activated(workspace.get(), &platform::Workspace::applicationActivated);
    ASSERT_TRUE(workspace->hide(chat));
    // sway keeps the window in sight: the scratchpad takes it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(*workspace, kChatter)->isHidden; }, 10000));
    // Told like every notice: later, from the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !withdrawn.isEmpty(); }, 10000));
    EXPECT_EQ(withdrawn.size(), 1);
    EXPECT_EQ(placeOf(QStringLiteral("Chat")), QStringLiteral("__i3_scratch"));
    EXPECT_FALSE(appOf(*workspace, kWriter)->isHidden);

    // The application maps a further window by itself: told as shown, for the engine to hide.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 15000));
    EXPECT_EQ(shown.first().first().value<RunningApp>().bundleID, kChatter);
    ASSERT_TRUE(workspace->hide(*appOf(*workspace, kChatter)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(*workspace, kChatter)->isHidden; }, 10000));
    EXPECT_EQ(placeOf(QStringLiteral("Chat 2")), QStringLiteral("__i3_scratch"));
    // The compositor gave the new window the keyboard by itself: no one reached for it.
    for (const QList<QVariant> &signal : std::as_const(activated))
        EXPECT_NE(signal.first().value<RunningApp>().bundleID, kChatter)
            << "a window that mapped by itself was told as activated";

    ASSERT_TRUE(workspace->unhide(*appOf(*workspace, kChatter)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return placeOf(QStringLiteral("Chat")) == QStringLiteral("1"); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return placeOf(QStringLiteral("Chat 2")) == QStringLiteral("1"); }, 10000));
    EXPECT_FALSE(appOf(*workspace, kChatter)->isHidden);
}

TEST_F(WlrWorkspaceSway, HidesAgainAWindowTheUserBroughtBackFromTheScratchpad)
{
    auto chatter = sway.startClient({"--app-id", kChatter, "--title", "Chat"});
    ASSERT_TRUE(chatter);
    auto workspace = connect();
    ASSERT_TRUE(workspace);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(*workspace, kChatter).has_value(); }, 10000));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(workspace->hide(*appOf(*workspace, kChatter)));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return placeOf(QStringLiteral("Chat")) == QStringLiteral("__i3_scratch"); }, 10000))
            << sway.ask({QStringLiteral("-t"), QStringLiteral("get_tree")}).toStdString();
        // The user takes it out of the scratchpad.
        sway.ask({QStringLiteral("[app_id=\"%1\"] focus").arg(kChatter)});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !appOf(*workspace, kChatter)->isHidden; }, 10000));
        EXPECT_EQ(placeOf(QStringLiteral("Chat")), QStringLiteral("1"));
    }
}

// A hide still waiting out its grace when the session ends carries nothing out after it: the
// window stays where it is. A second application hidden after the end is the witness: its hide
// waits the same grace and goes to sway after the first one's would have.
TEST_F(WlrWorkspaceSway, AHideStillUnderWayWhenTheSessionEndsNeverTakesTheWindowOff)
{
    auto chatter = sway.startClient({"--app-id", kChatter, "--title", "Chat"});
    auto writer = sway.startClient({"--app-id", kWriter, "--title", "Draft"});
    ASSERT_TRUE(chatter && writer);
    auto workspace = connect();
    ASSERT_TRUE(workspace);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(*workspace, kWriter) && appOf(*workspace, kChatter); }, 10000));

    ASSERT_TRUE(workspace->hide(*appOf(*workspace, kChatter)));
    // The session ends before sway had time to show that it keeps the window in sight.
    workspace->cancelPendingHides();
    ASSERT_TRUE(workspace->unhide(*appOf(*workspace, kChatter)));
    ASSERT_TRUE(workspace->hide(*appOf(*workspace, kWriter)));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return placeOf(QStringLiteral("Draft")) == QStringLiteral("__i3_scratch"); }, 10000));
    EXPECT_EQ(placeOf(QStringLiteral("Chat")), QStringLiteral("1")) << "taken off the screen after the session ended";
    EXPECT_FALSE(appOf(*workspace, kChatter)->isHidden);
}

// How a window in the scratchpad is put back, and how it stood before it went there.
struct PutBackCase {
    const char *name;
    bool floatingBefore;
    bool byActivation;
};

class WlrWorkspaceSwayPutBack : public WlrWorkspaceSway, public ::testing::WithParamInterface<PutBackCase> {};

// sway shows a window taken out of the scratchpad floating: one that was tiled goes back
// into the tiling, one that floated stays floating.
TEST_P(WlrWorkspaceSwayPutBack, PutsAWindowBackFromTheScratchpadAsItStood)
{
    auto writer = sway.startClient({"--app-id", kWriter, "--title", "Draft"});
    auto chatter = sway.startClient({"--app-id", kChatter, "--title", "Chat"});
    ASSERT_TRUE(writer && chatter);
    const QString tree = QStringLiteral("get_tree");
    if (GetParam().floatingBefore)
        sway.ask({QStringLiteral("[app_id=\"%1\"] floating enable").arg(kChatter)});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<TreePlace> place = treePlaceOf(QStringLiteral("Chat"));
            return place && place->workspace == QStringLiteral("1") && place->floating == GetParam().floatingBefore;
        },
        10000))
        << sway.ask({QStringLiteral("-t"), tree}).toStdString();
    auto workspace = connect();
    ASSERT_TRUE(workspace);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(*workspace, kChatter).has_value(); }, 10000));

    ASSERT_TRUE(workspace->hide(*appOf(*workspace, kChatter)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(*workspace, kChatter)->isHidden; }, 10000));
    ASSERT_EQ(placeOf(QStringLiteral("Chat")), QStringLiteral("__i3_scratch"));

    const RunningApp chat = *appOf(*workspace, kChatter);
    ASSERT_TRUE(GetParam().byActivation ? workspace->activate(chat) : workspace->unhide(chat));
    ASSERT_TRUE(QTest::qWaitFor([&] { return placeOf(QStringLiteral("Chat")) == QStringLiteral("1"); }, 10000))
        << sway.ask({QStringLiteral("-t"), tree}).toStdString();
    // sway runs the commands that put it back as one request: once it is on its workspace, all have run.
    const std::optional<TreePlace> back = treePlaceOf(QStringLiteral("Chat"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->floating, GetParam().floatingBefore) << sway.ask({QStringLiteral("-t"), tree}).toStdString();
    EXPECT_FALSE(treePlaceOf(QStringLiteral("Draft"))->floating);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !appOf(*workspace, kChatter)->isHidden; }, 10000));
}

INSTANTIATE_TEST_SUITE_P(Windows, WlrWorkspaceSwayPutBack,
                         ::testing::Values(PutBackCase{"TiledUnhidden", false, false},
                                           PutBackCase{"TiledActivated", false, true},
                                           PutBackCase{"FloatingUnhidden", true, false}),
                         [](const ::testing::TestParamInfo<PutBackCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(WlrWorkspaceSway, WindowsOpenBeforeItConnectsAreNotToldAsLaunched)
{
    auto writer = sway.startClient({"--app-id", kWriter, "--title", "Draft"});
    ASSERT_TRUE(writer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !placeOf(QStringLiteral("Draft")).isEmpty(); }, 10000));
    WlrToplevelWorkspace::Options options;
    options.display = sway.waylandDisplay().toLocal8Bit();
    options.applicationDirs = {QStringLiteral("/nonexistent")};
    auto workspace = WlrToplevelWorkspace::create(options);
    ASSERT_TRUE(workspace);
    // Listening before the event loop turns even once: nothing of the first listing is missed.
    QSignalSpy launched(workspace.get(), &platform::Workspace::applicationLaunched);
    QSignalSpy shown(workspace.get(), &platform::Workspace::applicationShown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(*workspace, kWriter).has_value(); }, 10000));

    // A window that opens afterwards is a launch; only it is told.
    auto chatter = sway.startClient({"--app-id", kChatter, "--title", "Chat"});
    ASSERT_TRUE(chatter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !launched.isEmpty(); }, 10000));
    QTest::qWait(200);
    QStringList told;
    for (const QList<QVariant> &signal : std::as_const(launched))
        told.append(signal.first().value<RunningApp>().bundleID);
    EXPECT_EQ(told, QStringList{kChatter}) << qPrintable(told.join(QLatin1Char(',')));
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(WlrWorkspaceSway, ActivatesTellsActivationAndClosesPolitely)
{
    auto writer = sway.startClient({"--app-id", kWriter, "--title", "Draft"});
    auto chatter = sway.startClient({"--app-id", kChatter, "--title", "Chat"});
    ASSERT_TRUE(writer && chatter);
    // Both open before the workspace connects.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !placeOf(QStringLiteral("Chat")).isEmpty(); }, 10000));
    auto workspace = connect();
    ASSERT_TRUE(workspace);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto front = workspace->frontmostApplication();
            return front && front->bundleID == kChatter && appOf(*workspace, kWriter);
        },
        10000));

    QSignalSpy activated(workspace.get(), &platform::Workspace::applicationActivated);
    ASSERT_TRUE(workspace->activate(*appOf(*workspace, kWriter)));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !activated.isEmpty() && activated.last().first().value<RunningApp>().bundleID == kWriter; },
        10000));
    EXPECT_EQ(workspace->frontmostApplication()->bundleID, kWriter);

    ASSERT_TRUE(workspace->terminate(*appOf(*workspace, kWriter)));
    EXPECT_TRUE(writer->waitForFinished(10000)) << "the close request did not end the application";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !appOf(*workspace, kWriter); }, 10000));
    EXPECT_TRUE(appOf(*workspace, kChatter));
}

TEST_F(WlrWorkspaceSway, AWorkspaceOutlivesItsCompositorAndConnectsAgain)
{
    auto chatter = sway.startClient({"--app-id", kChatter, "--title", "Chat"});
    ASSERT_TRUE(chatter);
    auto workspace = connect();
    ASSERT_TRUE(workspace);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(*workspace, kChatter).has_value(); }, 10000));
    const RunningApp gone = *appOf(*workspace, kChatter);

    sway.stop();
    chatter->waitForFinished(10000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->runningApplications().isEmpty(); }, 10000));
    // Requests about windows of the compositor that went away do nothing and crash nothing.
    EXPECT_FALSE(workspace->hide(gone));
    EXPECT_FALSE(workspace->activate(gone));
    EXPECT_FALSE(workspace->frontmostApplication());

    ASSERT_TRUE(sway.start()) << qPrintable(sway.problem());
    auto writer = sway.startClient({"--app-id", kWriter, "--title", "Draft"});
    ASSERT_TRUE(writer);
    EXPECT_TRUE(QTest::qWaitFor([&] { return appOf(*workspace, kWriter).has_value(); }, 15000));
}

} // namespace
