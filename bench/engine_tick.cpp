// One beat of a running session: the plan position, the segment check, and an enforcement
// pass over 100 running applications (ten allowed, the rest already hidden), under the
// in-memory desktop. The goal is well under 100 microseconds a beat.

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "core/json_store.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_process_launcher.h"
#include "tests/fakes/fake_script_runner.h"
#include "tests/fakes/fake_sound_player.h"
#include "tests/fakes/fake_ticker.h"
#include "tests/fakes/fake_watchdog_agent.h"
#include "tests/fakes/fake_workspace.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Drives the real session controller with fakes for the desktop, clock and timer, so a beat
// happens exactly when the loop fires the ticker and no real time has to pass.
void BM_EngineTick(benchmark::State &state)
{
    const int appCount = int(state.range(0));
    QTemporaryDir dir;
    FakeClock clock;
    JSONStore store(dir.path(), clock);
    AppData data(store, clock);
    fakes::FakeWorkspace workspace;
    fakes::FakeTicker ticker;
    fakes::FakeSoundPlayer sound;
    fakes::FakeWatchdogAgent watchdog;
    fakes::FakeScriptRunner scripts;
    fakes::FakeProcessLauncher launcher;

    const qint32 selfPid = 1;
    workspace.setCurrentProcessID(selfPid);
    platform::RunningApp self;
    self.pid = selfPid;
    self.bundleID = SessionController::selfBundleID();
    workspace.addApp(self);

    Profile profile(QStringLiteral("Bench"), SessionMode::deep);
    // Seven days, 10,080 minutes. At a millisecond a beat the plan would last about 600 million
    // beats, so it does not run out during the measurement.
    profile.deep.totalMinutes = 7 * 24 * 60;
    profile.deep.breakEveryMinutes = 0;
    for (int i = 0; i < appCount; ++i) {
        platform::RunningApp app;
        // Numbered from 100, clear of the program's own process ID, 1.
        app.pid = 100 + i;
        app.bundleID = QStringLiteral("org.example.App%1").arg(i);
        app.name = QStringLiteral("App %1").arg(i);
        workspace.addApp(app);
        // Apps 0, 10, 20 and so on are allowed: ten out of 100.
        if (i % 10 == 0)
            profile.allowedApps.append({app.bundleID, app.name});
    }
    // Process 100 is App 0, one of the allowed ones.
    workspace.setFrontmost(100);

    // Built last, so it is destroyed before the fakes it works with.
    SessionController engine(
        {data, clock, workspace, ticker, sound, watchdog, scripts, launcher, {}, QList<EndMarks::Place>{}});
    int ticks = 0;
    // Set before the start so that no beat is missed; the count later shows that beats really
    // reached the engine.
    engine.onTick = [&ticks] { ++ticks; };
    engine.start(profile, QStringLiteral("bench"));

    for (auto _ : state) {
        clock.advance(0.001);
        ticker.fire();
    }
    // A session that never started or ended early would make the beats look cheap, so the result
    // is marked as an error instead.
    if (!engine.isActive() || ticks == 0)
        state.SkipWithError("the session did not run");
    state.counters["apps"] = appCount;
}

} // namespace

// The argument is the number of applications, read back through state.range(0).
BENCHMARK(BM_EngineTick)->Arg(100)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
