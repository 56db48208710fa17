// Speed of the shields. Needs an X display; bench/overlay_shields.sh runs it inside a
// private one with two screens' worth of width. Started any other way it says so and
// does nothing.
//
//   BM_ShieldsUp        from a blocked application's activation notice to every shield
//                       mapped, as another X client sees the MapNotify events
//                       (goal: median at most 10 ms; see median_ms)
//   BM_StateSwitch      one change between two shown states while the shields are up
//                       (goal: at most 5 ms)
//   BM_ShowHideMemory   1,000 show/hide cycles; resident memory before and after
//                       (goal: no growth; see growth_kb)
#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/overlay/overlay_windows.h"
#include "app/ui/app_fonts.h"
#include "app/ui/app_layout.h"
#include "core/json_store.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_script_runner.h"
#include "tests/fakes/fake_services.h"
#include "tests/fakes/fake_workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr qint32 kSelf = 4242;
constexpr qint32 kBlocked = 777;

platform::RunningApp app(qint32 pid, const QString &id)
{
    platform::RunningApp a;
    a.pid = pid;
    a.bundleID = id;
    a.name = id;
    a.activationPolicy = platform::ActivationPolicy::regular;
    return a;
}

// A session engine on fakes with a running work block and shields wired to it.
struct Rig {
    QTemporaryDir dir;
    FakeClock clock;
    std::unique_ptr<JSONStore> store;
    std::unique_ptr<AppData> data;
    fakes::FakeWorkspace workspace;
    fakes::FakeTicker ticker;
    fakes::FakeSoundPlayer sound;
    fakes::FakeWatchdogAgent watchdog;
    fakes::FakeScriptRunner scripts;
    fakes::FakeProcessLauncher launcher;
    std::unique_ptr<SessionController> engine;
    std::unique_ptr<OverlayWindows> shields;

    Rig()
    {
        store = std::make_unique<JSONStore>(dir.path(), clock);
        data = std::make_unique<AppData>(*store, clock);
        workspace.setCurrentProcessID(kSelf);
        workspace.addApp(app(kSelf, SessionController::selfBundleID()));
        workspace.addApp(app(kBlocked, QStringLiteral("org.example.Chat")));
        engine = std::make_unique<SessionController>(SessionController::Services{
            *data, clock, workspace, ticker, sound, watchdog, scripts, launcher, {}});
        shields = std::make_unique<OverlayWindows>(*engine, *data);
        engine->onOverlayChange = [this](const OverlayState &s) { shields->update(s); };
        Profile profile(QStringLiteral("Writing"), SessionMode::deep);
        profile.allowedApps.append({QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor")});
        engine->start(profile, QStringLiteral("Finish the chapter"));
        clock.advance(1);
        ticker.fire();
    }
};

// Another X client that counts the windows mapped on the root.
class MapWatcher {
public:
    MapWatcher() : c_(xcb_connect(nullptr, nullptr))
    {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
    }
    ~MapWatcher() { xcb_disconnect(c_); }

    void drain()
    {
        while (xcb_generic_event_t *e = xcb_poll_for_event(c_))
            std::free(e);
    }
    // Maps seen since the last call, without waiting.
    int maps()
    {
        int n = 0;
        while (xcb_generic_event_t *e = xcb_poll_for_event(c_)) {
            if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY)
                ++n;
            std::free(e);
        }
        return n;
    }

private:
    xcb_connection_t *c_;
    xcb_window_t root_ = 0;
};

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.value(1).toLong() * 4;
}

void BM_ShieldsUp(benchmark::State &state)
{
    Rig rig;
    MapWatcher watcher;
    const int screens = int(QGuiApplication::screens().size());
    settle(100);
    std::vector<double> latencies;
    for (auto _ : state) {
        watcher.drain();
        QElapsedTimer t;
        t.start();
        rig.workspace.simulateActivation(kBlocked);
        int mapped = 0;
        while (mapped < screens && t.elapsed() < 2000) {
            QCoreApplication::processEvents();
            mapped += watcher.maps();
        }
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        latencies.push_back(seconds * 1000.0);
        if (!rig.shields->isShowing())
            state.SkipWithError("no shield came up");
        state.PauseTiming();
        rig.engine->setOverlay(OverlayState::none());
        settle(60); // the old set goes and the next one is built ahead
        state.ResumeTiming();
    }
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty())
        state.counters["median_ms"] = latencies[latencies.size() / 2];
    state.counters["screens"] = screens;
}
BENCHMARK(BM_ShieldsUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_StateSwitch(benchmark::State &state)
{
    Rig rig;
    WarningInfo info;
    info.target = QStringLiteral("Chat");
    info.startedAt = rig.clock.now();
    info.pauseEndsAt = info.startedAt + 5;
    const OverlayState states[] = {OverlayState::warning(info), OverlayState::emergencyExit(rig.clock.now() + 180),
                                   OverlayState::lockedBreak(), OverlayState::backToWork()};
    rig.engine->setOverlay(states[0]);
    settle(100);
    std::vector<double> times;
    int i = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        rig.engine->setOverlay(states[++i % 4]);
        // Until the change is on screen.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000.0);
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["max_ms"] = times.back();
    }
}
BENCHMARK(BM_StateSwitch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_ShowHideMemory(benchmark::State &state)
{
    Rig rig;
    const auto cycles = [&](int n) {
        for (int k = 0; k < n; ++k) {
            rig.engine->setOverlay(OverlayState::lockedBreak());
            QCoreApplication::processEvents();
            rig.engine->setOverlay(OverlayState::none());
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        settle(200);
    };
    for (auto _ : state) {
        cycles(100); // caches, fonts and the allocator warm up first
        const long before = residentKb();
        cycles(1000);
        const long after = residentKb();
        state.counters["before_kb"] = double(before);
        state.counters["after_kb"] = double(after);
        state.counters["growth_kb"] = double(after - before);
    }
}
BENCHMARK(BM_ShowHideMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Only inside the private server of bench/overlay_shields.sh: the shields cover the screen
    // and take the keyboard, which nobody wants on their own desktop.
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("SORVANEL_BENCH_PRIVATE_X11")) {
        std::printf("bench_overlay_shields: runs inside its own X server; use bench/overlay_shields.sh\n");
        return 0;
    }
    QApplication app(argc, argv);
    AppFonts::registerFonts();
    AppLayout::install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
