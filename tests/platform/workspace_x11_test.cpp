#include "platform/x11/x11_workspace.h"
#include "tests/platform/workspace_wait.h"
#include "tests/platform/x11_client.h"
#include "tests/platform/x11_probe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

namespace {

// Counts the connections the X server has from this process, on a connection of its own that
// stays open, so a closing one of its own never blurs the count.
class ConnectionCounter {
public:
    ConnectionCounter() : c_(xcb_connect(nullptr, nullptr)) {}
    ~ConnectionCounter() { xcb_disconnect(c_); }

    int count()
    {
        const xcb_res_client_id_spec_t everyClient{XCB_NONE, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        auto *r = xcb_res_query_client_ids_reply(c_, xcb_res_query_client_ids(c_, 1, &everyClient), nullptr);
        int n = 0;
        for (auto it = r ? xcb_res_query_client_ids_ids_iterator(r) : xcb_res_client_id_value_iterator_t{}; it.rem;
             xcb_res_client_id_value_next(&it)) {
            if (xcb_res_client_id_value_value_length(it.data) >= 1
                && qint64(*xcb_res_client_id_value_value(it.data)) == QCoreApplication::applicationPid())
                ++n;
        }
        free(r);
        return n;
    }

private:
    xcb_connection_t *c_;
};

class X11WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-x11";
        ASSERT_TRUE(apps_.isValid());
        QFile entry(apps_.filePath(QStringLiteral("org.example.Writer.desktop")));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Example Writer\n"
                    "Exec=writer %F\nStartupWMClass=Writer\n");
        entry.close();
        workspace_ = makeWorkspace({});
        ASSERT_TRUE(workspace_);
    }

    std::unique_ptr<platform::X11Workspace> makeWorkspace(platform::X11Workspace::Options options)
    {
        options.applicationDirs = {apps_.path()};
        return platform::X11Workspace::create(options);
    }

    std::optional<platform::RunningApp> appWithPid(qint32 pid, platform::X11Workspace *ws = nullptr)
    {
        for (const auto &app : (ws ? ws : workspace_.get())->runningApplications()) {
            if (app.pid == pid)
                return app;
        }
        return std::nullopt;
    }

    // Waits on real X events, bounded, until the condition holds.
    template <typename F>
    bool eventually(F condition, int ms = 5000)
    {
        return eventuallySynced(*workspace_, condition, ms);
    }

    QTemporaryDir apps_;
    std::unique_ptr<platform::X11Workspace> workspace_;
};

TEST_F(X11WorkspaceTest, GroupsWindowsByProcessAndNamesThemByDesktopEntry)
{
    X11Client writer({"--class", "Writer", "--windows", "3"});
    X11Client painter({"--class", "Painter"});
    ASSERT_TRUE(writer.isReady() && painter.isReady());
    ASSERT_TRUE(eventually([&] { return appWithPid(writer.pid()) && appWithPid(painter.pid()); }));

    const auto apps = workspace_->runningApplications();
    EXPECT_EQ(std::count_if(apps.begin(), apps.end(), [&](const auto &a) { return a.pid == writer.pid(); }), 1);
    const platform::RunningApp w = *appWithPid(writer.pid());
    EXPECT_EQ(w.bundleID, QStringLiteral("org.example.Writer"));
    EXPECT_EQ(w.name, QStringLiteral("Example Writer"));
    EXPECT_EQ(w.path, apps_.filePath(QStringLiteral("org.example.Writer.desktop")));
    EXPECT_TRUE(w.isRegular());
    EXPECT_FALSE(w.isHidden);
    const platform::RunningApp p = *appWithPid(painter.pid());
    EXPECT_EQ(p.bundleID, QStringLiteral("Painter")); // no entry: the window class itself
    EXPECT_EQ(p.name, QStringLiteral("Painter"));
}

TEST_F(X11WorkspaceTest, WindowsOfThisProgramAreMarkedAsItsOwn)
{
    // A window of this very program file (here the test's own) and one of another program.
    QWidget own;
    own.resize(200, 100);
    own.show();
    X11Client other({"--class", "Painter"});
    ASSERT_TRUE(other.isReady());
    const qint32 self = qint32(QCoreApplication::applicationPid());
    ASSERT_TRUE(eventually([&] { return appWithPid(self) && appWithPid(other.pid()); }));
    EXPECT_TRUE(appWithPid(self)->isThisProgram);
    EXPECT_FALSE(appWithPid(other.pid())->isThisProgram);
}

struct PolicyCase {
    const char *label;
    QStringList arguments;
    platform::ActivationPolicy expected;
};

TEST_F(X11WorkspaceTest, ActivationPolicyFollowsWindowTypes)
{
    const PolicyCase cases[] = {
        {"normal window", {"--type", "normal"}, platform::ActivationPolicy::regular},
        {"dialog", {"--type", "dialog"}, platform::ActivationPolicy::regular},
        {"skip-taskbar window", {"--skip-taskbar"}, platform::ActivationPolicy::accessory},
        {"utility window", {"--type", "utility"}, platform::ActivationPolicy::accessory},
        {"dock", {"--type", "dock"}, platform::ActivationPolicy::prohibited},
    };
    for (const PolicyCase &c : cases) {
        X11Client client(QStringList{"--class", "Typed"} + c.arguments);
        ASSERT_TRUE(client.isReady()) << c.label;
        ASSERT_TRUE(eventually([&] { return appWithPid(client.pid()).has_value(); })) << c.label;
        EXPECT_EQ(appWithPid(client.pid())->activationPolicy, c.expected) << c.label;
    }
}

// A window's own word about its process is not believed where the server knows better: a
// client that claims the program's own pid, or a pid on another machine, is still the
// process the server says owns it.
TEST_F(X11WorkspaceTest, PidComesFromTheServerNotFromTheWindow)
{
    const QString ownPid = QString::number(QCoreApplication::applicationPid());
    const struct {
        const char *label;
        QStringList claim;
    } cases[] = {
        {"no claim at all", {"--no-pid"}},
        {"the program's own pid", {"--claim-pid", ownPid}},
        {"the program's own pid on another machine", {"--claim-pid", ownPid, "--claim-host", "elsewhere.invalid"}},
        {"its own pid on another machine", {"--claim-host", "elsewhere.invalid"}},
        {"the first process", {"--claim-pid", "1"}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const QString name = QStringLiteral("Liar%1").arg(++n);
        X11Client liar(QStringList{"--class", name, "--windows", "2"} + c.claim);
        ASSERT_TRUE(liar.isReady());
        ASSERT_TRUE(eventually([&] { return appWithPid(liar.pid()).has_value(); }));
        EXPECT_EQ(appWithPid(liar.pid())->bundleID, name);
        // Its windows are one application, and none is counted under another process.
        const auto apps = workspace_->runningApplications();
        EXPECT_EQ(std::count_if(apps.begin(), apps.end(), [&](const auto &a) { return a.bundleID == name; }), 1);
    }
}

TEST_F(X11WorkspaceTest, WithoutServerPidsWindowsGroupByClientLeader)
{
    auto ws = makeWorkspace({.display = {}, .verifyPidWithServer = false, .applicationDirs = {}});
    ASSERT_TRUE(ws);
    X11Client silent({"--class", "Leader", "--no-pid", "--windows", "2"});
    ASSERT_TRUE(silent.isReady());
    auto leaderApps = [&] {
        ws->sync();
        QList<platform::RunningApp> found;
        for (const auto &a : ws->runningApplications())
            if (a.bundleID == QStringLiteral("Leader"))
                found.append(a);
        return found;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !leaderApps().isEmpty(); }, 5000));
    const auto found = leaderApps();
    ASSERT_EQ(found.size(), 1);
    // A stand-in key: never a process id that could be signalled.
    EXPECT_EQ(found.first().pid, -qint32(silent.windows().first()));
}

TEST_F(X11WorkspaceTest, HideIconifiesAndUnhideMapsAgain)
{
    Probe probe;
    X11Client client({"--class", "Hider", "--windows", "2"});
    ASSERT_TRUE(client.isReady());
    ASSERT_TRUE(eventually([&] { return appWithPid(client.pid()).has_value(); }));
    // The window manager has finished taking the windows on (a request in the middle of
    // that is repeated by the next enforcement pass in real use).
    ASSERT_TRUE(probe.waitForWmState(client.windows(), XCB_ICCCM_WM_STATE_NORMAL));
    // ...and lists both as its clients, which is where the workspace learns of windows: the
    // application is known from its first window, and a hide takes the windows known to it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<xcb_window_t> listed = probe.clientList();
            return std::all_of(client.windows().cbegin(), client.windows().cend(),
                               [&](xcb_window_t w) { return listed.contains(w); });
        },
        10000));
    workspace_->sync();

    EXPECT_TRUE(workspace_->hide(*appWithPid(client.pid())));
    // The window manager's own word first, however long a busy machine makes it take; the
    // workspace has seen the same change once it has read its events.
    ASSERT_TRUE(probe.waitForWmState(client.windows(), XCB_ICCCM_WM_STATE_ICONIC));
    ASSERT_TRUE(eventually([&] { return appWithPid(client.pid())->isHidden; }));

    EXPECT_TRUE(workspace_->unhide(*appWithPid(client.pid())));
    // Not hidden as soon as one window is back; the window manager maps the others after it.
    ASSERT_TRUE(probe.waitForWmState(client.windows(), XCB_ICCCM_WM_STATE_NORMAL));
    ASSERT_TRUE(eventually([&] { return !appWithPid(client.pid())->isHidden; }));
}

TEST_F(X11WorkspaceTest, TerminateClosesTheWindowsPolitely)
{
    X11Client client({"--class", "Closer", "--windows", "2"});
    X11Client stubborn({"--class", "Stubborn", "--ignore-close"});
    ASSERT_TRUE(client.isReady() && stubborn.isReady());
    ASSERT_TRUE(eventually([&] { return appWithPid(client.pid()) && appWithPid(stubborn.pid()); }));

    EXPECT_TRUE(workspace_->terminate(*appWithPid(client.pid())));
    EXPECT_TRUE(workspace_->terminate(*appWithPid(stubborn.pid())));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !client.isRunning(); }, 5000));
    EXPECT_TRUE(eventually([&] { return !appWithPid(client.pid()).has_value(); }));
    // A client that ignores the request keeps running: nothing stronger than asking is sent.
    workspace_->sync();
    EXPECT_TRUE(stubborn.isRunning());
    EXPECT_TRUE(appWithPid(stubborn.pid()).has_value());
}

TEST_F(X11WorkspaceTest, ActivateMakesTheAppFrontmostWithOneNoticeDeliveredLater)
{
    Probe probe;
    X11Client first({"--class", "First"});
    X11Client second({"--class", "Second", "--windows", "2"});
    ASSERT_TRUE(first.isReady() && second.isReady());
    ASSERT_TRUE(eventually([&] { return appWithPid(first.pid()) && appWithPid(second.pid()); }));
    // The window manager gives the new windows the focus as they come; that is over first.
    ASSERT_TRUE(probe.windowManagerSettled());
    ASSERT_TRUE(workspace_->activate(*appWithPid(first.pid())));
    ASSERT_TRUE(eventually([&] {
        const auto f = workspace_->frontmostApplication();
        return f && f->pid == first.pid();
    }));
    ASSERT_TRUE(probe.windowManagerSettled());
    workspace_->sync();
    QCoreApplication::processEvents();

    QSignalSpy activated(workspace_.get(), &platform::Workspace::applicationActivated);
    ASSERT_TRUE(workspace_->activate(*appWithPid(second.pid())));
    EXPECT_EQ(activated.count(), 0); // never from inside the request
    ASSERT_TRUE(QTest::qWaitFor([&] { return activated.count() >= 1; }, 5000));
    // Between the old window's losing the focus and the new one's taking it, the window
    // manager may name no active window for a moment.
    ASSERT_TRUE(eventually([&] {
        const auto f = workspace_->frontmostApplication();
        return second.windows().contains(probe.activeWindow()) && f && f->pid == second.pid();
    }));

    // Focus moving between windows of the same application is no new activation.
    const xcb_window_t other =
        second.windows().first() == probe.activeWindow() ? second.windows().last() : second.windows().first();
    // Asked of the window manager, as a task list does: a value written straight onto the root
    // window could be overwritten by the window manager still finishing the activation above.
    probe.askToActivate(other);
    ASSERT_TRUE(eventually([&] { return probe.activeWindow() == other; }));
    ASSERT_TRUE(probe.windowManagerRoundTrip());
    workspace_->sync();
    QCoreApplication::processEvents();
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.first().first().value<platform::RunningApp>().pid, second.pid());
}

TEST_F(X11WorkspaceTest, DocksAndDesktopsNeverCountAsFrontmost)
{
    Probe probe;
    X11Client dock({"--class", "Panel", "--type", "dock"});
    X11Client desktop({"--class", "Desk", "--type", "desktop"});
    X11Client normal({"--class", "Plain"});
    ASSERT_TRUE(dock.isReady() && desktop.isReady() && normal.isReady());
    ASSERT_TRUE(
        eventually([&] { return appWithPid(dock.pid()) && appWithPid(desktop.pid()) && appWithPid(normal.pid()); }));
    // Let the window manager settle its own focus first, so it does not overwrite ours.
    ASSERT_TRUE(workspace_->activate(*appWithPid(normal.pid())));
    ASSERT_TRUE(eventually([&] {
        const auto f = workspace_->frontmostApplication();
        return f && f->pid == normal.pid();
    }));

    for (xcb_window_t w : {dock.windows().first(), desktop.windows().first()}) {
        probe.setActiveWindow(w);
        ASSERT_TRUE(eventually([&] { return probe.activeWindow() == w; }));
        workspace_->sync();
        EXPECT_FALSE(workspace_->frontmostApplication().has_value());
    }
    probe.setActiveWindow(normal.windows().first());
    EXPECT_TRUE(eventually([&] {
        const auto f = workspace_->frontmostApplication();
        return f && f->pid == normal.pid();
    }));
}

TEST_F(X11WorkspaceTest, LaunchNoticeOncePerNewApplication)
{
    X11Client before({"--class", "Before"});
    ASSERT_TRUE(before.isReady());
    ASSERT_TRUE(eventually([&] { return appWithPid(before.pid()).has_value(); }));
    QCoreApplication::processEvents();

    QSignalSpy launched(workspace_.get(), &platform::Workspace::applicationLaunched);
    X11Client fresh({"--class", "Writer", "--windows", "2", "--map-later", "200"});
    ASSERT_TRUE(fresh.isReady());
    ASSERT_TRUE(QTest::qWaitFor([&] { return launched.count() >= 1; }, 5000));
    // A further window of the same application is not a launch.
    const xcb_window_t later = fresh.waitForLaterWindow();
    ASSERT_NE(later, 0u);
    ASSERT_TRUE(eventually([&] { return appWithPid(fresh.pid()).has_value(); }));
    workspace_->sync();
    QCoreApplication::processEvents();
    ASSERT_EQ(launched.count(), 1);
    const auto app = launched.first().first().value<platform::RunningApp>();
    EXPECT_EQ(app.pid, fresh.pid());
    EXPECT_EQ(app.bundleID, QStringLiteral("org.example.Writer"));
}

TEST_F(X11WorkspaceTest, SplashFirstIsAnnouncedAgainWhenItsRegularWindowComes)
{
    QSignalSpy launched(workspace_.get(), &platform::Workspace::applicationLaunched);
    X11Client app({"--class", "Slow", "--type", "splash", "--map-later", "300", "--later-type", "normal"});
    ASSERT_TRUE(app.isReady());
    ASSERT_TRUE(QTest::qWaitFor([&] { return launched.count() >= 1; }, 5000));
    EXPECT_FALSE(launched.at(0).first().value<platform::RunningApp>().isRegular());
    ASSERT_NE(app.waitForLaterWindow(), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return launched.count() >= 2; }, 5000));
    const auto second = launched.at(1).first().value<platform::RunningApp>();
    EXPECT_EQ(second.pid, app.pid());
    EXPECT_TRUE(second.isRegular());
    // Nothing more for that application.
    workspace_->sync();
    QCoreApplication::processEvents();
    EXPECT_EQ(launched.count(), 2);
}

// A window that takes no input is never made the active one: brought back from a task list or
// mapped again it is in sight with something else in front, and the workspace tells of it.
TEST_F(X11WorkspaceTest, AnApplicationBackInSightIsToldOfWithoutComingToTheFront)
{
    struct Way {
        const char *name;
        std::function<void(Probe &, xcb_window_t)> restore;
    } ways[] = {
        {"asked to activate", [](Probe &p, xcb_window_t w) { p.askToActivate(w); }},
        {"mapped", [](Probe &p, xcb_window_t w) { p.map(w); }},
    };
    Probe probe;
    QSignalSpy launched(workspace_.get(), &platform::Workspace::applicationLaunched);
    QSignalSpy shown(workspace_.get(), &platform::Workspace::applicationShown);
    X11Client clock({"--class", "Clock", "--no-input"});
    ASSERT_TRUE(clock.isReady());
    ASSERT_TRUE(probe.waitForWmState(clock.windows(), XCB_ICCCM_WM_STATE_NORMAL));
    ASSERT_TRUE(eventually([&] { return appWithPid(clock.pid()).has_value(); }));
    QCoreApplication::processEvents();
    // A launch is told of as a launch only.
    EXPECT_EQ(launched.count(), 1);
    EXPECT_EQ(shown.count(), 0);

    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        shown.clear();
        ASSERT_TRUE(workspace_->hide(*appWithPid(clock.pid())));
        ASSERT_TRUE(probe.waitForWmState(clock.windows(), XCB_ICCCM_WM_STATE_ICONIC));
        ASSERT_TRUE(eventually([&] { return appWithPid(clock.pid())->isHidden; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(shown.count(), 0) << "hidden is not shown";

        way.restore(probe, clock.windows().first());
        ASSERT_TRUE(probe.waitForWmState(clock.windows(), XCB_ICCCM_WM_STATE_NORMAL));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.count() >= 1; }, 5000));
        EXPECT_EQ(shown.first().first().value<platform::RunningApp>().pid, clock.pid());
        EXPECT_FALSE(shown.first().first().value<platform::RunningApp>().isHidden);
        const auto front = workspace_->frontmostApplication();
        EXPECT_FALSE(front && front->pid == clock.pid()) << "a window that takes no input came to the front";
        workspace_->sync();
        QCoreApplication::processEvents();
        EXPECT_EQ(shown.count(), 1);
    }
    EXPECT_EQ(launched.count(), 1);
}

// A workspace made after its connection was opened ahead listens on that connection, opening
// none of its own, and names, hides and brings forward applications as one made without.
TEST_F(X11WorkspaceTest, ConnectedAheadWorksAsConnectedOnTheSpot)
{
    Probe probe;
    ConnectionCounter connections;
    // Named only by its GTK id and owned by the process the server knows, not the one it claims.
    X11Client client({"--class", "Plain", "--gtk-id", "org.example.Writer", "--claim-pid", "1", "--windows", "2"});
    ASSERT_TRUE(client.isReady());
    ASSERT_TRUE(eventually([&] {
        return std::all_of(client.windows().begin(), client.windows().end(),
                           [&](xcb_window_t w) { return probe.wmState(w) == XCB_ICCCM_WM_STATE_NORMAL; });
    }));
    const struct {
        const char *label;
        bool ahead;
    } ways[] = {{"connected on the spot", false}, {"connected ahead", true}};
    for (const auto &way : ways) {
        SCOPED_TRACE(way.label);
        workspace_.reset();
        const int before = connections.count();
        if (way.ahead) {
            platform::X11Workspace::connectAhead();
            ASSERT_TRUE(QTest::qWaitFor([&] { return connections.count() == before + 1; }, 5000));
        }
        workspace_ = makeWorkspace({});
        ASSERT_TRUE(workspace_);
        EXPECT_EQ(connections.count(), before + 1);

        ASSERT_TRUE(eventually([&] { return appWithPid(client.pid()).has_value(); }));
        EXPECT_EQ(appWithPid(client.pid())->bundleID, QStringLiteral("org.example.Writer"));

        ASSERT_TRUE(workspace_->activate(*appWithPid(client.pid())));
        ASSERT_TRUE(eventually([&] {
            const auto f = workspace_->frontmostApplication();
            return f && f->pid == client.pid();
        }));
        EXPECT_TRUE(client.windows().contains(probe.activeWindow()));

        EXPECT_TRUE(workspace_->hide(*appWithPid(client.pid())));
        ASSERT_TRUE(eventually([&] { return appWithPid(client.pid())->isHidden; }));
        for (xcb_window_t w : client.windows())
            EXPECT_EQ(probe.wmState(w), uint32_t(XCB_ICCCM_WM_STATE_ICONIC));
        EXPECT_TRUE(workspace_->unhide(*appWithPid(client.pid())));
        for (xcb_window_t w : client.windows())
            EXPECT_TRUE(eventually([&] { return probe.wmState(w) == XCB_ICCCM_WM_STATE_NORMAL; })) << w;
        // Each window comes back brought forward: the window manager has handled that, and
        // heard of the focus it gave, before the next way begins.
        ASSERT_TRUE(probe.windowManagerRoundTrip());
        ASSERT_TRUE(probe.windowManagerRoundTrip());
    }
}

// What was opened ahead for one display is no use to a workspace of another: that one opens
// its own, and what was opened ahead waits for a workspace of its own display.
TEST_F(X11WorkspaceTest, ConnectedAheadOnlyForTheSameDisplay)
{
    const QByteArray here = qgetenv("DISPLAY");
    const QByteArray nowhere = ":31999";
    const auto on = [this](const QByteArray &display) {
        platform::X11Workspace::Options options;
        options.display = display;
        return makeWorkspace(options);
    };
    platform::X11Workspace::connectAhead(nowhere);
    EXPECT_TRUE(on(here));
    EXPECT_FALSE(on(nowhere));

    platform::X11Workspace::connectAhead(here);
    EXPECT_FALSE(on(nowhere));
    EXPECT_TRUE(on(here));
}

TEST_F(X11WorkspaceTest, RequestsForUnknownAppsFail)
{
    platform::RunningApp ghost;
    ghost.pid = 999999;
    EXPECT_FALSE(workspace_->hide(ghost));
    EXPECT_FALSE(workspace_->unhide(ghost));
    EXPECT_FALSE(workspace_->terminate(ghost));
    EXPECT_FALSE(workspace_->activate(ghost));
}

TEST_F(X11WorkspaceTest, LocatesOnlyInsideApplicationFolders)
{
    EXPECT_EQ(workspace_->locate(QStringLiteral("org.example.Writer")),
              apps_.filePath(QStringLiteral("org.example.Writer.desktop")));
    EXPECT_FALSE(workspace_->locate(QStringLiteral("missing")).has_value());
    EXPECT_FALSE(workspace_->locate(QStringLiteral("../org.example.Writer")).has_value());
}

} // namespace
