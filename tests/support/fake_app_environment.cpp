/*
 * Builds an environment whose services are fakes and hands it over to the caller. The environment
 * owns the fakes, while this object keeps plain pointers to those a test may drive. Calling make
 * again points them at the new set.
 */
#include "tests/support/fake_app_environment.h"

#include "app/engine/session_controller.h"
#include "tests/fakes/fake_hot_key.h"
#include "tests/fakes/fake_instance_lock.h"
#include "tests/fakes/fake_process_launcher.h"
#include "tests/fakes/fake_script_runner.h"
#include "tests/fakes/fake_sound_player.h"
#include "tests/fakes/fake_ticker.h"
#include "tests/fakes/fake_watchdog_agent.h"
#include "tests/fakes/fake_workspace.h"

#include <memory>

namespace testsupport {

AppEnvironment FakeAppEnvironment::make(const QString &dataDirectory, const Clock &clock, qint32 selfPid)
{
    AppEnvironment env;
    env.dataDirectory = dataDirectory;
    // Only the address is kept, so the clock must outlive the environment.
    env.clock = &clock;
    auto ws = std::make_unique<fakes::FakeWorkspace>();
    ws->setCurrentProcessID(selfPid);
    platform::RunningApp self;
    self.pid = selfPid;
    // Asked of the session controller, so the listed app carries the same id the program uses for
    // itself.
    self.bundleID = SessionController::selfBundleID();
    self.name = QStringLiteral("Quenlow");
    ws->addApp(self);
    // Taken before the move, which leaves ws null; the other kept pointers follow the same order.
    workspace = ws.get();
    env.compositor.workspace = std::move(ws);
    auto tk = std::make_unique<fakes::FakeTicker>();
    ticker = tk.get();
    env.ticker = std::move(tk);
    // No pointer is kept to this one, nor to the script runner and launcher.
    env.sound = std::make_unique<fakes::FakeSoundPlayer>();
    auto wd = std::make_unique<fakes::FakeWatchdogAgent>();
    watchdog = wd.get();
    env.watchdog = std::move(wd);
    env.scripts = std::make_unique<fakes::FakeScriptRunner>();
    env.launcher = std::make_unique<fakes::FakeProcessLauncher>();
    auto lk = std::make_unique<fakes::FakeInstanceLock>();
    lock = lk.get();
    env.instanceLock = std::move(lk);
    auto hk = std::make_unique<fakes::FakeHotKey>();
    hotKey = hk.get();
    env.compositor.hotKey = std::move(hk);
    // The test machine's desktop settings never decide what a test sees.
    auto mo = std::make_unique<fakes::FakeMotionSetting>();
    motion = mo.get();
    env.motion = std::move(mo);
    env.statusItemKind = platform::StatusItem::Kind::strip;
    return env;
}

} // namespace testsupport
