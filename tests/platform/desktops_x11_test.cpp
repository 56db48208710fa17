// What the workspace reads as hidden on a real window manager, how it keeps a window out of
// sight that the window manager will not minimise, and how windows come back at a session's
// end: each on its own desktop, with the front left to the application the user was in.
#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "core/data_files.h"
#include "core/json_store.h"
#include "platform/x11/x11_workspace.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_process_launcher.h"
#include "tests/fakes/fake_script_runner.h"
#include "tests/fakes/fake_sound_player.h"
#include "tests/fakes/fake_ticker.h"
#include "tests/fakes/fake_watchdog_agent.h"
#include "tests/platform/workspace_wait.h"
#include "tests/platform/x11_client.h"
#include "tests/platform/x11_probe.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <xcb/xcb_icccm.h>

namespace {

constexpr Instant kT0 = 800'000'000.0;
constexpr double kMin = 60;

// Reads what the window manager keeps on windows and the root, on a connection of its own.
class Look {
public:
    Look() : c_(xcb_connect(nullptr, nullptr)) { root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }
    ~Look() { xcb_disconnect(c_); }

    xcb_atom_t atom(const char *name) { return names_.atom(name); }
    QList<uint32_t> values(xcb_window_t w, const char *property)
    {
        QList<uint32_t> out;
        auto *r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
        if (r && r->format == 32) {
            const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(r));
            for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
                out.append(v[i]);
        }
        free(r);
        return out;
    }
    QList<uint32_t> rootValues(const char *property) { return values(root_, property); }
    bool viewable(xcb_window_t w)
    {
        auto *a = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        const bool out = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        free(a);
        return out;
    }
    bool netHidden(xcb_window_t w) { return values(w, "_NET_WM_STATE").contains(atom("_NET_WM_STATE_HIDDEN")); }
    // Sends the window manager a request about a window (or the root), as a pager does.
    void ask(xcb_window_t w, const char *type, std::initializer_list<uint32_t> data)
    {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = atom(type);
        int i = 0;
        for (uint32_t d : data)
            ev.data.data32[i++] = d;
        xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&ev));
        xcb_flush(c_);
    }
    xcb_window_t root() const { return root_; }

private:
    xcb_connection_t *c_;
    xcb_window_t root_ = 0;
    Probe names_;
};

class DesktopsX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-x11";
        ASSERT_TRUE(apps_.isValid() && dir_.isValid());
        QFile entry(apps_.filePath(QStringLiteral("org.example.Writer.desktop")));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Example Writer\nExec=writer\nStartupWMClass=Writer\n");
        entry.close();
        platform::X11Workspace::Options options;
        options.applicationDirs = {apps_.path()};
        workspace_ = platform::X11Workspace::create(options);
        ASSERT_TRUE(workspace_);
    }

    std::optional<platform::RunningApp> appWithPid(qint32 pid)
    {
        for (const auto &app : workspace_->runningApplications())
            if (app.pid == pid)
                return app;
        return std::nullopt;
    }
    template <typename F>
    bool eventually(F condition, int ms = 10000)
    {
        return eventuallySynced(*workspace_, condition, ms);
    }

    // A session engine on the real desktop with a hand-moved clock and beat.
    struct Engine {
        explicit Engine(const QString &dataDir, platform::Workspace &workspace)
            : store(dataDir, time), data(store, time), engine({data,
                                                               time,
                                                               workspace,
                                                               ticker,
                                                               sound,
                                                               watchdog,
                                                               scripts,
                                                               launcher,
                                                               {},
                                                               QList<EndMarks::Place>{},
                                                               nullptr})
        {}
        FakeClock time{kT0};
        JSONStore store;
        AppData data;
        fakes::FakeTicker ticker;
        fakes::FakeSoundPlayer sound;
        fakes::FakeWatchdogAgent watchdog;
        fakes::FakeScriptRunner scripts;
        fakes::FakeProcessLauncher launcher;
        SessionController engine;
    };

    // A deep session that allows only the writer, ended by its plan running out.
    static Profile writerOnly()
    {
        Profile p(QStringLiteral("Writing"), SessionMode::deep);
        p.allowedApps.append({QStringLiteral("org.example.Writer"), QStringLiteral("Writer")});
        return p;
    }
    static void runOut(Engine &e)
    {
        e.time.set(kT0 + 180 * kMin);
        e.ticker.fire();
    }

    // Whether a client started with --remap-when-iconic, just asked to hide, mapped itself
    // again and the window manager gave it back (mutter keeps it minimised).
    static bool comesBackByItself(X11Client &client)
    {
        if (!QTest::qWaitFor([&] { return client.process().canReadLine(); }, 10000))
            return false;
        if (!client.process().readLine().startsWith("remapped"))
            return false;
        Probe probe;
        return QTest::qWaitFor([&] { return probe.wmState(client.windows().first()) == XCB_ICCCM_WM_STATE_NORMAL; },
                               3000);
    }

    QTemporaryDir apps_;
    QTemporaryDir dir_;
    std::unique_ptr<platform::X11Workspace> workspace_;
};

struct StateRow {
    const char *name;
    const char *written; // WM_STATE, _NET_WM_STATE_HIDDEN, _NET_WM_DESKTOP as the client writes them
    bool hidden;
};

class HiddenStates : public DesktopsX11Test, public ::testing::WithParamInterface<StateRow> {};

void PrintTo(const StateRow &row, std::ostream *os)
{
    *os << row.name;
}

TEST_P(HiddenStates, AreReadFromTheStatesAndTheDesktops)
{
    Look look;
    ASSERT_EQ(look.rootValues("_NET_CURRENT_DESKTOP").value(0, 99), 0u);
    X11Client client({"--class", "Stated", "--write-states", GetParam().written});
    ASSERT_TRUE(client.isReady());
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.process().canReadLine(); }, 10000));
    ASSERT_EQ(client.process().readLine().trimmed(), QByteArray("states written"));
    // Written before the line came: once the window manager lists the window (on a busy
    // machine it may not have yet), one look at the display has it all.
    ASSERT_TRUE(eventually([&] { return appWithPid(client.pid()).has_value(); }));
    const std::optional<platform::RunningApp> app = appWithPid(client.pid());
    ASSERT_TRUE(app);
    EXPECT_EQ(app->isHidden, GetParam().hidden);
}

INSTANTIATE_TEST_SUITE_P(Rows, HiddenStates,
                         ::testing::Values(StateRow{"NormalHere", "1,0,0", false},
                                           StateRow{"MinimisedHere", "3,1,0", true},
                                           StateRow{"OnlyIconicHere", "3,0,0", true},
                                           StateRow{"OnlyIconicWithoutADesktop", "3,0,-", true},
                                           StateRow{"IconicOnAnotherDesktop", "3,0,1", false},
                                           StateRow{"MinimisedOnAnotherDesktop", "3,1,1", true},
                                           StateRow{"IconicOnEveryDesktop", "3,0,4294967295", true},
                                           StateRow{"NormalOnAnotherDesktop", "1,0,2", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// A window the window manager does not offer to minimise is taken off the screen instead,
// said so once, and put back by unhide.
TEST_F(DesktopsX11Test, AWindowThatCannotBeMinimisedIsTakenOffTheScreenUntilUnhidden)
{
    Look look;
    Probe probe;
    X11Client client({"--class", "Stubborn", "--no-minimise-action"});
    ASSERT_TRUE(client.isReady());
    const xcb_window_t w = client.windows().first();
    ASSERT_TRUE(probe.waitForWmState(client.windows(), XCB_ICCCM_WM_STATE_NORMAL));
    const xcb_atom_t minimise = look.atom("_NET_WM_ACTION_MINIMIZE");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<uint32_t> actions = look.values(w, "_NET_WM_ALLOWED_ACTIONS");
            return !actions.isEmpty() && !actions.contains(minimise);
        },
        10000));
    ASSERT_TRUE(eventually([&] { return appWithPid(client.pid()).has_value(); }));
    QSignalSpy withdrawn(workspace_.get(), &platform::Workspace::applicationWithdrawn);

    ASSERT_TRUE(workspace_->hide(*appWithPid(client.pid())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return withdrawn.count() >= 1; }, 15000)) << "the refusal went unnoticed";
    EXPECT_EQ(withdrawn.first().first().value<platform::RunningApp>().pid, client.pid());
    ASSERT_TRUE(eventually([&] { return !look.viewable(w); }));
    ASSERT_TRUE(eventually([&] { return !look.rootValues("_NET_CLIENT_LIST").contains(w); }));
    // Out of the window manager's list, still known here as hidden.
    ASSERT_TRUE(appWithPid(client.pid()));
    EXPECT_TRUE(appWithPid(client.pid())->isHidden);
    EXPECT_EQ(withdrawn.count(), 1);

    ASSERT_TRUE(workspace_->unhide(*appWithPid(client.pid())));
    ASSERT_TRUE(probe.waitForWmState(client.windows(), XCB_ICCCM_WM_STATE_NORMAL));
    ASSERT_TRUE(eventually([&] { return look.viewable(w) && look.rootValues("_NET_CLIENT_LIST").contains(w); }));
    ASSERT_TRUE(eventually([&] { return appWithPid(client.pid()) && !appWithPid(client.pid())->isHidden; }));
}

TEST_F(DesktopsX11Test, AtTheEndHiddenWindowsComeBackAndTheAllowedAppKeepsTheFront)
{
    Look look;
    Probe probe;
    X11Client writer({"--class", "Writer"});
    X11Client chat({"--class", "Chat", "--windows", "2"});
    ASSERT_TRUE(writer.isReady() && chat.isReady());
    ASSERT_TRUE(probe.waitForWmState(writer.windows() + chat.windows(), XCB_ICCCM_WM_STATE_NORMAL));
    ASSERT_TRUE(eventually([&] { return appWithPid(writer.pid()) && appWithPid(chat.pid()); }));

    // Their launches were told of before the session.
    QCoreApplication::processEvents();
    Engine e(dir_.path(), *workspace_);
    e.engine.start(writerOnly(), QString());
    ASSERT_TRUE(probe.waitForWmState(chat.windows(), XCB_ICCCM_WM_STATE_ICONIC));
    probe.askToActivate(writer.windows().first());
    ASSERT_TRUE(eventually([&] { return look.rootValues("_NET_ACTIVE_WINDOW").value(0) == writer.windows().first(); }));
    ASSERT_TRUE(eventually([&] {
        const auto front = workspace_->frontmostApplication();
        return front && front->pid == writer.pid() && appWithPid(chat.pid())->isHidden;
    }));

    runOut(e);
    ASSERT_FALSE(e.engine.isActive());
    ASSERT_TRUE(probe.waitForWmState(chat.windows(), XCB_ICCCM_WM_STATE_NORMAL));
    EXPECT_FALSE(look.netHidden(chat.windows().first()) || look.netHidden(chat.windows().last()));
    // The window manager handles its requests in order: once it answers, the last of them,
    // the writer's return to the front, is done, and once it answers again it has heard of
    // the focus it gave.
    ASSERT_TRUE(probe.windowManagerRoundTrip());
    ASSERT_TRUE(probe.windowManagerRoundTrip());
    EXPECT_EQ(look.rootValues("_NET_ACTIVE_WINDOW").value(0), writer.windows().first());
}

TEST_F(DesktopsX11Test, AWindowOnAnotherDesktopIsHiddenThereAndComesBackThere)
{
    Look look;
    Probe probe;
    if (look.rootValues("_NET_NUMBER_OF_DESKTOPS").value(0) < 2)
        look.ask(look.root(), "_NET_NUMBER_OF_DESKTOPS", {2});
    ASSERT_TRUE(eventually([&] { return look.rootValues("_NET_NUMBER_OF_DESKTOPS").value(0) >= 2; }));
    ASSERT_EQ(look.rootValues("_NET_CURRENT_DESKTOP").value(0, 99), 0u);
    X11Client chat({"--class", "Chat"});
    ASSERT_TRUE(chat.isReady());
    const xcb_window_t w = chat.windows().first();
    ASSERT_TRUE(probe.waitForWmState(chat.windows(), XCB_ICCCM_WM_STATE_NORMAL));
    look.ask(w, "_NET_WM_DESKTOP", {1, 2});
    ASSERT_TRUE(probe.waitForWmState(chat.windows(), XCB_ICCCM_WM_STATE_ICONIC));
    ASSERT_EQ(look.values(w, "_NET_WM_DESKTOP").value(0), 1u);
    ASSERT_TRUE(eventually([&] { return appWithPid(chat.pid()).has_value(); }));
    EXPECT_FALSE(appWithPid(chat.pid())->isHidden) << "only on another desktop, not minimised";

    // Their launches were told of before the session.
    QCoreApplication::processEvents();
    Engine e(dir_.path(), *workspace_);
    e.engine.start(writerOnly(), QString());
    ASSERT_TRUE(eventually([&] { return look.netHidden(w); })) << "left to be seen on its desktop";
    ASSERT_TRUE(eventually([&] { return appWithPid(chat.pid())->isHidden; }));
    EXPECT_EQ(e.engine.session()->hiddenBundleIDs, QStringList{QStringLiteral("Chat")});

    runOut(e);
    ASSERT_TRUE(eventually([&] { return !look.netHidden(w); })) << "still minimised after the session";
    EXPECT_EQ(look.values(w, "_NET_WM_DESKTOP").value(0), 1u);
    ASSERT_TRUE(probe.windowManagerRoundTrip());
    EXPECT_EQ(look.rootValues("_NET_CURRENT_DESKTOP").value(0), 0u) << "the desktop shown changed";
    // Shown on its desktop.
    look.ask(look.root(), "_NET_CURRENT_DESKTOP", {1});
    EXPECT_TRUE(probe.waitForWmState(chat.windows(), XCB_ICCCM_WM_STATE_NORMAL));
    look.ask(look.root(), "_NET_CURRENT_DESKTOP", {0});
    ASSERT_TRUE(eventually([&] { return look.rootValues("_NET_CURRENT_DESKTOP").value(0) == 0u; }));
}

// A window the window manager minimises but that maps itself again at once is taken off the
// screen once the grace is over, and given back by unhide.
TEST_F(DesktopsX11Test, AWindowThatWillNotStayMinimisedIsTakenOffAfterTheGraceAndGivenBack)
{
    Look look;
    Probe probe;
    X11Client client({"--class", "Restless", "--remap-when-iconic"});
    ASSERT_TRUE(client.isReady());
    const xcb_window_t w = client.windows().first();
    ASSERT_TRUE(probe.waitForWmState(client.windows(), XCB_ICCCM_WM_STATE_NORMAL));
    ASSERT_TRUE(eventually([&] { return appWithPid(client.pid()).has_value(); }));
    QSignalSpy withdrawn(workspace_.get(), &platform::Workspace::applicationWithdrawn);

    ASSERT_TRUE(workspace_->hide(*appWithPid(client.pid())));
    if (!comesBackByItself(client))
        GTEST_SKIP() << "this window manager keeps a minimised window minimised when it maps itself";
    ASSERT_TRUE(QTest::qWaitFor([&] { return withdrawn.count() >= 1; }, 15000)) << "left in sight";
    ASSERT_TRUE(eventually([&] { return !look.viewable(w); }));
    EXPECT_TRUE(appWithPid(client.pid())->isHidden);

    ASSERT_TRUE(workspace_->unhide(*appWithPid(client.pid())));
    ASSERT_TRUE(eventually([&] { return look.viewable(w) && look.rootValues("_NET_CLIENT_LIST").contains(w); }));
    ASSERT_TRUE(eventually([&] { return appWithPid(client.pid()) && !appWithPid(client.pid())->isHidden; }));
}

// A hide still waiting on the window manager when the session ends never completes after it.
TEST_F(DesktopsX11Test, AHideStillUnderWayWhenTheSessionEndsNeverTakesTheWindowOff)
{
    Look look;
    Probe probe;
    X11Client writer({"--class", "Writer"});
    X11Client restless({"--class", "Restless", "--remap-when-iconic"});
    ASSERT_TRUE(writer.isReady() && restless.isReady());
    const xcb_window_t w = restless.windows().first();
    ASSERT_TRUE(probe.waitForWmState(writer.windows() + restless.windows(), XCB_ICCCM_WM_STATE_NORMAL));
    ASSERT_TRUE(eventually([&] { return appWithPid(writer.pid()) && appWithPid(restless.pid()); }));
    QCoreApplication::processEvents();

    Engine e(dir_.path(), *workspace_);
    QSignalSpy withdrawn(workspace_.get(), &platform::Workspace::applicationWithdrawn);
    e.engine.start(writerOnly(), QString());
    // Minimised, and back by its own hand: the hide waits out its grace.
    if (!comesBackByItself(restless))
        GTEST_SKIP() << "this window manager keeps a minimised window minimised when it maps itself";
    ASSERT_EQ(withdrawn.count(), 0);
    runOut(e);
    ASSERT_FALSE(e.engine.isActive());

    // Past two answers of the window manager and the grace of the hide, it is still there.
    const QDeadlineTimer pastTheGrace(3000);
    while (!pastTheGrace.hasExpired()) {
        ASSERT_TRUE(probe.windowManagerRoundTrip());
        QTest::qWait(100);
        workspace_->sync();
        ASSERT_TRUE(look.viewable(w)) << "taken off the screen after the session ended";
    }
    EXPECT_EQ(withdrawn.count(), 0);
}

// A window taken off the screen from another desktop goes back to that desktop, and the
// desktop shown stays as it is.
TEST_F(DesktopsX11Test, AWindowTakenOffFromAnotherDesktopGoesBackThere)
{
    Look look;
    Probe probe;
    if (look.rootValues("_NET_NUMBER_OF_DESKTOPS").value(0) < 2)
        look.ask(look.root(), "_NET_NUMBER_OF_DESKTOPS", {2});
    ASSERT_TRUE(eventually([&] { return look.rootValues("_NET_NUMBER_OF_DESKTOPS").value(0) >= 2; }));
    ASSERT_EQ(look.rootValues("_NET_CURRENT_DESKTOP").value(0, 99), 0u);
    X11Client client({"--class", "Stubborn", "--no-minimise-action"});
    ASSERT_TRUE(client.isReady());
    const xcb_window_t w = client.windows().first();
    ASSERT_TRUE(probe.waitForWmState(client.windows(), XCB_ICCCM_WM_STATE_NORMAL));
    look.ask(w, "_NET_WM_DESKTOP", {1, 2});
    ASSERT_TRUE(eventually([&] { return look.values(w, "_NET_WM_DESKTOP").value(0) == 1u; }));
    const xcb_atom_t minimise = look.atom("_NET_WM_ACTION_MINIMIZE");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<uint32_t> actions = look.values(w, "_NET_WM_ALLOWED_ACTIONS");
            return !actions.isEmpty() && !actions.contains(minimise);
        },
        10000));
    ASSERT_TRUE(eventually([&] { return appWithPid(client.pid()).has_value(); }));

    ASSERT_TRUE(workspace_->hide(*appWithPid(client.pid())));
    ASSERT_TRUE(eventually([&] { return !look.rootValues("_NET_CLIENT_LIST").contains(w); }));
    ASSERT_TRUE(workspace_->unhide(*appWithPid(client.pid())));
    ASSERT_TRUE(eventually([&] { return look.rootValues("_NET_CLIENT_LIST").contains(w); }));
    ASSERT_TRUE(probe.windowManagerRoundTrip());
    EXPECT_EQ(look.values(w, "_NET_WM_DESKTOP").value(0, 99), 1u) << "came back on another desktop";
    EXPECT_EQ(look.rootValues("_NET_CURRENT_DESKTOP").value(0), 0u) << "the desktop shown changed";
}

// A blocked application's modal dialog survives the session: hidden with its parent, the
// program killed and started again, the session ended: both come back, the dialog still
// modal and above its parent.
TEST_F(DesktopsX11Test, ABlockedDialogComesBackModalAboveItsParentAfterARestart)
{
    Look look;
    Probe probe;
    X11Client writer({"--class", "Writer"});
    X11Client editor({"--class", "Editor", "--modal-dialog"});
    ASSERT_TRUE(writer.isReady() && editor.isReady());
    ASSERT_EQ(editor.windows().size(), 2);
    const xcb_window_t parent = editor.windows().first();
    const xcb_window_t dialog = editor.windows().last();
    ASSERT_TRUE(probe.waitForWmState(writer.windows() + editor.windows(), XCB_ICCCM_WM_STATE_NORMAL));
    ASSERT_TRUE(look.values(dialog, "_NET_WM_STATE").contains(look.atom("_NET_WM_STATE_MODAL")));
    ASSERT_TRUE(eventually([&] { return appWithPid(writer.pid()) && appWithPid(editor.pid()); }));
    QCoreApplication::processEvents();

    {
        Engine e(dir_.path(), *workspace_);
        e.engine.start(writerOnly(), QString());
        // Minimised or taken off the screen, each.
        ASSERT_TRUE(eventually(
            [&] {
                return probe.wmState(parent) != XCB_ICCCM_WM_STATE_NORMAL
                       && probe.wmState(dialog) != XCB_ICCCM_WM_STATE_NORMAL;
            },
            15000))
            << "left in sight";
        // Whatever the window manager does with the dialog, it is settled before the kill.
        const QDeadlineTimer settled(2500);
        while (!settled.hasExpired()) {
            QTest::qWait(100);
            workspace_->sync();
        }
        ASSERT_TRUE(probe.wmState(parent) != XCB_ICCCM_WM_STATE_NORMAL
                    && probe.wmState(dialog) != XCB_ICCCM_WM_STATE_NORMAL);
        e.time.set(kT0 + 5 * kMin);
        e.ticker.fire();
    }
    // Killed: a new process with a workspace of its own resumes the session.
    workspace_.reset();
    platform::X11Workspace::Options options;
    options.applicationDirs = {apps_.path()};
    workspace_ = platform::X11Workspace::create(options);
    ASSERT_TRUE(workspace_);
    Engine resumed(dir_.path(), *workspace_);
    resumed.time.set(kT0 + 6 * kMin);
    ASSERT_TRUE(resumed.engine.resumeIfNeeded());
    ASSERT_TRUE(eventually([&] { return appWithPid(editor.pid()) && appWithPid(editor.pid())->isHidden; }))
        << "the hidden editor was not found again";

    runOut(resumed);
    ASSERT_TRUE(probe.waitForWmState(editor.windows(), XCB_ICCCM_WM_STATE_NORMAL)) << "not given back";
    ASSERT_TRUE(eventually([&] { return look.viewable(parent) && look.viewable(dialog); }));
    ASSERT_TRUE(probe.windowManagerRoundTrip());
    EXPECT_TRUE(look.values(dialog, "_NET_WM_STATE").contains(look.atom("_NET_WM_STATE_MODAL")))
        << "the dialog lost its modal state";
    const QList<uint32_t> stacking = look.rootValues("_NET_CLIENT_LIST_STACKING");
    ASSERT_TRUE(stacking.contains(parent) && stacking.contains(dialog));
    EXPECT_GT(stacking.indexOf(dialog), stacking.indexOf(parent)) << "the dialog sank behind its parent";
    EXPECT_TRUE(look.values(parent, "_SORVANEL_WITHDRAWN").isEmpty()
                && look.values(dialog, "_SORVANEL_WITHDRAWN").isEmpty())
        << "a mark outlived its window's return";
}

// Every way the user reaches for a hidden blocked window brings the shield and one attempt;
// the window coming up by its own program's hand brings neither. Some window managers give the
// front to a window that maps itself, which tells nothing apart from a switcher: the row of
// that way uses a window that takes no input, so it comes up without the front.
struct ReachRow {
    const char *name;
    enum class Way { switcher, taskList, oldTool, itself } way;
    bool reach;
    // The window takes keyboard input, so the window manager makes it the active one.
    bool takesInput = true;
};

class Reaches : public DesktopsX11Test, public ::testing::WithParamInterface<ReachRow> {};

void PrintTo(const ReachRow &row, std::ostream *os)
{
    *os << row.name;
}

TEST_P(Reaches, EachReachBringsTheShieldAndOneAttempt)
{
    const ReachRow &row = GetParam();
    Look look;
    Probe probe;
    X11Client writer({"--class", "Writer", "--input"});
    X11Client chat({"--class", "Chat", row.takesInput ? "--input" : "--no-input"});
    ASSERT_TRUE(writer.isReady() && chat.isReady());
    const xcb_window_t w = chat.windows().first();
    ASSERT_TRUE(probe.waitForWmState(writer.windows() + chat.windows(), XCB_ICCCM_WM_STATE_NORMAL));
    ASSERT_TRUE(eventually([&] { return appWithPid(writer.pid()) && appWithPid(chat.pid()); }));
    QCoreApplication::processEvents();

    Engine e(dir_.path(), *workspace_);
    e.engine.start(writerOnly(), QString());
    ASSERT_TRUE(probe.waitForWmState(chat.windows(), XCB_ICCCM_WM_STATE_ICONIC));
    probe.askToActivate(writer.windows().first());
    ASSERT_TRUE(eventually([&] {
        const auto front = workspace_->frontmostApplication();
        return front && front->pid == writer.pid() && appWithPid(chat.pid())->isHidden;
    }));
    QCoreApplication::processEvents();
    ASSERT_EQ(e.engine.session()->attempts, 0);
    // Past the start's grace; no beat comes, only the desktop's notices drive the engine.
    e.time.set(kT0 + 10);
    // The hide of the session's start has been followed to its end: a window back in sight
    // within its grace reads as one that will not stay minimised, and is taken off the screen.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            workspace_->sync();
            return !workspace_->isFollowingUp();
        },
        10000));

    QSignalSpy shown(workspace_.get(), &platform::Workspace::applicationShown);
    switch (row.way) {
    case ReachRow::Way::switcher: {
        // Alt held around Tab, as a hand does, each key taken by the window manager before the
        // next goes: the first key typed makes the server switch keyboards and tell every
        // client of a changed map, on which a window manager takes its key bindings again; and
        // one that ends its switch on the release of Alt holds the keys only from the moment it
        // reads the Tab. xdotool waits for the server before it ends, so what it typed is queued
        // for the window manager ahead of each round trip. The Tab is held meanwhile, so the
        // server's repeat is off: a repeated Tab would switch on past the blocked window.
        const auto run = [](const QString &program, const QStringList &args) {
            return QProcess::execute(program, args);
        };
        const QString keys = QStringLiteral("xdotool");
        ASSERT_EQ(run(QStringLiteral("xset"), {QStringLiteral("r"), QStringLiteral("off")}), 0);
        ASSERT_EQ(run(keys, {QStringLiteral("keydown"), QStringLiteral("alt")}), 0);
        ASSERT_TRUE(probe.windowManagerRoundTrip()) << "the window manager did not answer after the Alt";
        ASSERT_EQ(run(keys, {QStringLiteral("keydown"), QStringLiteral("Tab")}), 0);
        ASSERT_TRUE(probe.windowManagerRoundTrip()) << "the window manager did not answer after the Tab";
        ASSERT_EQ(run(keys, {QStringLiteral("keyup"), QStringLiteral("Tab"), QStringLiteral("sleep"),
                             QStringLiteral("0.1"), QStringLiteral("keyup"), QStringLiteral("alt")}),
                  0);
        break;
    }
    case ReachRow::Way::taskList: probe.askToActivate(w, 2); break;
    case ReachRow::Way::oldTool: probe.askToActivate(w, 0); break;
    case ReachRow::Way::itself: probe.map(w); break;
    }
    if (row.reach) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return e.engine.session()->attempts >= 1; }, 10000))
            << "the reach was lost: the active window is " << probe.activeWindow() << ", the blocked one " << w
            << " in state " << probe.wmState(w) << ", the front application's pid "
            << (workspace_->frontmostApplication() ? workspace_->frontmostApplication()->pid : 0)
            << " (the blocked one " << chat.pid() << ", the allowed one " << writer.pid() << ")" << [&] {
                   QProcess x;
                   x.start(
                       "sh",
                       {"-c",
                        QString(
                            "xprop -id %1; xprop -root _NET_CURRENT_DESKTOP _NET_CLIENT_LIST_STACKING _NET_CLIENT_LIST")
                            .arg(w)});
                   x.waitForFinished();
                   return x.readAllStandardOutput().toStdString();
               }();
        EXPECT_EQ(e.engine.overlay().kind, OverlayState::Kind::warning);
        EXPECT_EQ(e.engine.overlay().warningInfo.target, QStringLiteral("Chat"));
    } else {
        // A window manager that keeps a minimised window minimised when it maps itself (mutter)
        // shows nothing; one that brings it back, tells.
        if (!QTest::qWaitFor([&] { return shown.count() >= 1; }, 5000)) {
            ASSERT_TRUE(probe.windowManagerRoundTrip());
            ASSERT_EQ(probe.wmState(w), XCB_ICCCM_WM_STATE_ICONIC) << "its return went unseen";
        }
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.wmState(w) == XCB_ICCCM_WM_STATE_ICONIC; }, 10000))
        << "left in sight";
    // Everything the window manager does about it has been seen, and the notices of it
    // delivered.
    ASSERT_TRUE(probe.windowManagerRoundTrip());
    ASSERT_TRUE(probe.windowManagerRoundTrip());
    workspace_->sync();
    QCoreApplication::processEvents();
    EXPECT_EQ(e.engine.session()->attempts, row.reach ? 1 : 0);
    EXPECT_EQ(e.engine.overlay().kind, row.reach ? OverlayState::Kind::warning : OverlayState::Kind::none);
}

INSTANTIATE_TEST_SUITE_P(Ways, Reaches,
                         ::testing::Values(ReachRow{"Switcher", ReachRow::Way::switcher, true},
                                           ReachRow{"TaskList", ReachRow::Way::taskList, true},
                                           ReachRow{"OldTool", ReachRow::Way::oldTool, true},
                                           // Asked for, it comes back without the front.
                                           ReachRow{"OldToolNoInput", ReachRow::Way::oldTool, true, false},
                                           ReachRow{"ByItself", ReachRow::Way::itself, false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
