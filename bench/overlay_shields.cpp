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
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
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

// Another X client, on a thread of its own, that notes when windows are mapped on the
// root, whatever the program's own thread is busy with.
class MapWatcher {
public:
    MapWatcher() : c_(xcb_connect(nullptr, nullptr))
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
        thread_ = std::thread([this] {
            while (xcb_generic_event_t *e = xcb_wait_for_event(c_)) {
                const auto type = e->response_type & 0x7f;
                std::free(e);
                if (type == XCB_MAP_NOTIFY) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    maps_.push_back(std::chrono::steady_clock::now());
                }
                if (stop_)
                    break;
            }
        });
    }
    ~MapWatcher()
    {
        stop_ = true;
        // Any event wakes the thread: map and unmap a window of our own.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        const xcb_window_t w = xcb_generate_id(c_);
        const uint32_t redirect = 1;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &redirect);
        xcb_map_window(c_, w);
        xcb_flush(c_);
        thread_.join();
        xcb_disconnect(c_);
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        maps_.clear();
    }
    // When the n-th map since clear() was seen, if it was.
    std::optional<std::chrono::steady_clock::time_point> mapped(size_t n)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (maps_.size() < n)
            return std::nullopt;
        return maps_[n - 1];
    }

private:
    xcb_connection_t *c_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::chrono::steady_clock::time_point> maps_;
    std::atomic<bool> stop_{false};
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
        rig.clock.advance(5); // past the hold-off that follows every return
        watcher.clear();
        QElapsedTimer t;
        t.start();
        const auto begin = std::chrono::steady_clock::now();
        rig.workspace.simulateActivation(kBlocked);
        while (!watcher.mapped(size_t(screens)) && t.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const auto end = watcher.mapped(size_t(screens)).value_or(std::chrono::steady_clock::now());
        const double seconds = std::chrono::duration<double>(end - begin).count();
        state.SetIterationTime(seconds);
        latencies.push_back(seconds * 1000.0);
        if (!rig.shields->isShowing()) {
            state.SkipWithError("no shield came up");
            break;
        }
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
    std::vector<double> decided;
    int i = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        rig.engine->setOverlay(states[++i % 4]);
        decided.push_back(double(t.nsecsElapsed()) / 1e6);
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
        std::sort(decided.begin(), decided.end());
        state.counters["content_ms"] = decided[decided.size() / 2];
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
