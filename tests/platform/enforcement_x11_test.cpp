// The session engine on the real desktop: a window that takes no input, brought back from a
// task list during a session, is hidden again and counted, with nothing in front; brought
// back by its own program it is hidden again uncounted.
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
#include "tests/platform/x11_client.h"
#include "tests/platform/x11_probe.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <xcb/xcb_icccm.h>

namespace {

constexpr Instant kT0 = 800'000'000.0;

TEST(EnforcementX11, AWindowThatTakesNoInputBroughtBackIsHiddenAndCountedAtOnce)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-x11";
    QTemporaryDir apps;
    QTemporaryDir dir;
    ASSERT_TRUE(apps.isValid() && dir.isValid());
    Probe probe;
    X11Client clock({"--class", "Clock", "--no-input"});
    ASSERT_TRUE(clock.isReady());
    ASSERT_TRUE(probe.waitForWmState(clock.windows(), XCB_ICCCM_WM_STATE_NORMAL));

    platform::X11Workspace::Options options;
    options.applicationDirs = {apps.path()};
    const std::unique_ptr<platform::X11Workspace> workspace = platform::X11Workspace::create(options);
    ASSERT_TRUE(workspace);
    FakeClock time(kT0);
    JSONStore store(dir.path(), time);
    AppData data(store, time);
    fakes::FakeTicker ticker;
    fakes::FakeSoundPlayer sound;
    fakes::FakeWatchdogAgent watchdog;
    fakes::FakeScriptRunner scripts;
    fakes::FakeProcessLauncher launcher;
    SessionController engine(
        {data, time, *workspace, ticker, sound, watchdog, scripts, launcher, {}, QList<EndMarks::Place>{}, nullptr});
    Profile nothingAllowed(QStringLiteral("Reading"), SessionMode::deep);
    engine.start(nothingAllowed, QString());
    ASSERT_TRUE(probe.waitForWmState(clock.windows(), XCB_ICCCM_WM_STATE_ICONIC));
    // The program has seen it hidden before it comes back: a hide and a return that reach
    // it in one read of the display look as if the window never went.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<platform::RunningApp> running = workspace->runningApplications();
            return std::any_of(running.begin(), running.end(),
                               [&](const platform::RunningApp &app) { return app.pid == clock.pid() && app.isHidden; });
        },
        5000));

    // Past the start's grace, the user brings it back from the task list; no beat comes.
    time.set(kT0 + 10);
    probe.askToActivate(clock.windows().first());
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.session()->attempts == 1; }, 5000))
        << "brought back and not counted";
    EXPECT_EQ(engine.overlay().kind, OverlayState::Kind::warning);
    EXPECT_EQ(engine.overlay().warningInfo.target, QStringLiteral("Clock"));
    EXPECT_TRUE(probe.waitForWmState(clock.windows(), XCB_ICCCM_WM_STATE_ICONIC));
    EXPECT_FALSE(workspace->frontmostApplication() && workspace->frontmostApplication()->pid == clock.pid());
    QTest::qWait(200);
    EXPECT_EQ(engine.session()->attempts, 1);

    // Back to work; the clock maps its window again by itself: hidden again, not counted.
    engine.returnToWork();
    time.set(kT0 + 20);
    ASSERT_TRUE(probe.waitForWmState(clock.windows(), XCB_ICCCM_WM_STATE_ICONIC));
    QSignalSpy shown(workspace.get(), &platform::Workspace::applicationShown);
    probe.map(clock.windows().first());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.count() >= 1; }, 10000));
    ASSERT_TRUE(probe.waitForWmState(clock.windows(), XCB_ICCCM_WM_STATE_ICONIC)) << "left in sight";
    workspace->sync();
    QCoreApplication::processEvents();
    EXPECT_EQ(engine.session()->attempts, 1) << "counted though the user reached for nothing";
    EXPECT_EQ(engine.overlay().kind, OverlayState::Kind::none);
}

} // namespace
