// Speed of the shields. Needs an X display; bench/overlay_shields.sh runs it inside a
// private one with two screens' worth of width. Started any other way it says so and
// does nothing.
//
//   BM_ShieldsUp        from a blocked application's activation request, sent by another X
//                       client as a pager sends it, to the first full-screen shield's
//                       MapNotify as that client sees it; the program reads the desktop
//                       through its real workspace and the window manager's answer
//                       (goal: median under 10 ms; see median_ms, the spread in min_ms,
//                       p90_ms and max_ms, and every_median_ms for every screen's shield)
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
#include "core/warning_info.h"
#include "platform/backends.h"
#include "platform/motion_setting.h"
#include "platform/x11/x11_workspace.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_process_launcher.h"
#include "tests/fakes/fake_script_runner.h"
#include "tests/fakes/fake_sound_player.h"
#include "tests/fakes/fake_ticker.h"
#include "tests/fakes/fake_watchdog_agent.h"
#include "tests/fakes/fake_workspace.h"
#include "tests/platform/x11_client.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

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
    platform::Workspace &desktop;
    fakes::FakeTicker ticker;
    fakes::FakeSoundPlayer sound;
    fakes::FakeWatchdogAgent watchdog;
    fakes::FakeScriptRunner scripts;
    fakes::FakeProcessLauncher launcher;
    // The desktop's own setting, as the program reads it.
    std::unique_ptr<platform::MotionSetting> motion = platform::createMotionSetting();
    std::unique_ptr<SessionController> engine;
    std::unique_ptr<OverlayWindows> shields;

    // On the fake workspace, or on `real` (the desktop as the program reads it).
    explicit Rig(platform::Workspace *real = nullptr) : desktop(real ? *real : workspace)
    {
        store = std::make_unique<JSONStore>(dir.path(), clock);
        data = std::make_unique<AppData>(*store, clock);
        workspace.setCurrentProcessID(kSelf);
        workspace.addApp(app(kSelf, SessionController::selfBundleID()));
        workspace.addApp(app(kBlocked, QStringLiteral("org.example.Chat")));
        engine = std::make_unique<SessionController>(SessionController::Services{
            *data, clock, desktop, ticker, sound, watchdog, scripts, launcher, {}, QList<EndMarks::Place>{}});
        shields = std::make_unique<OverlayWindows>(*engine, *data, *motion);
        engine->onOverlayChange = [this](const OverlayState &s) { shields->update(s); };
        Profile profile(QStringLiteral("Writing"), SessionMode::deep);
        profile.allowedApps.append({QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor")});
        engine->start(profile, QStringLiteral("Finish the chapter"));
        clock.advance(1);
        ticker.fire();
    }
};

// Another X client, on a thread of its own, that asks for activations the way a pager does
// and notes when full-screen windows are mapped on the root, whatever the program's own
// thread is busy with.
class MapWatcher {
public:
    using Time = std::chrono::steady_clock::time_point;

    // Windows at least `fullSize` large (device pixels) count as full-screen.
    explicit MapWatcher(QSize fullSize = {}) : c_(xcb_connect(nullptr, nullptr)), full_(fullSize)
    {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        activeWindow_ = internAtom("_NET_ACTIVE_WINDOW");
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
        thread_ = std::thread([this] {
            while (xcb_generic_event_t *e = xcb_wait_for_event(c_)) {
                const Time seen = std::chrono::steady_clock::now();
                const auto type = e->response_type & 0x7f;
                const xcb_window_t window =
                    type == XCB_MAP_NOTIFY ? reinterpret_cast<xcb_map_notify_event_t *>(e)->window : 0;
                std::free(e);
                if (stop_)
                    break;
                if (window && isFullScreen(window)) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    maps_.push_back(seen);
                }
            }
        });
    }
    ~MapWatcher()
    {
        stop_ = true;
        // Any event wakes the thread: map and unmap a window of our own.
        const xcb_window_t w = xcb_generate_id(c_);
        const uint32_t redirect = 1;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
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
    // Asks the window manager to activate `window`, as a pager does; returns when the request
    // left for the server.
    Time requestActivation(xcb_window_t window)
    {
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = window;
        m.type = activeWindow_;
        m.data.data32[0] = 2; // from a pager
        m.data.data32[1] = XCB_CURRENT_TIME;
        const Time begin = std::chrono::steady_clock::now();
        xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&m));
        xcb_flush(c_);
        return begin;
    }
    // When the n-th full-screen map since clear() was seen, if it was.
    std::optional<Time> mapped(size_t n)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (maps_.size() < n)
            return std::nullopt;
        return maps_[n - 1];
    }

private:
    xcb_atom_t internAtom(const char *name)
    {
        xcb_intern_atom_reply_t *r =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }
    bool isFullScreen(xcb_window_t window)
    {
        xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
        const bool full = g && g->width >= full_.width() && g->height >= full_.height();
        std::free(g);
        return full;
    }

    xcb_connection_t *c_;
    QSize full_;
    xcb_window_t root_ = 0;
    xcb_atom_t activeWindow_ = XCB_ATOM_NONE;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Time> maps_;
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

// The smallest screen in device pixels: a shield covers at least that much.
QSize smallestScreen()
{
    QSize smallest;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QSize size = screen->geometry().size() * screen->devicePixelRatio();
        if (smallest.isEmpty() || size.width() * size.height() < smallest.width() * smallest.height())
            smallest = size;
    }
    return smallest;
}

double percentile(const std::vector<double> &sorted, double p)
{
    return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
}

void BM_ShieldsUp(benchmark::State &state)
{
    QTemporaryDir noEntries;
    platform::X11Workspace::Options options;
    options.applicationDirs = {noEntries.path()};
    const std::unique_ptr<platform::X11Workspace> desktop = platform::X11Workspace::create(options);
    // A blocked application and an allowed one, each a process of its own.
    X11Client chat({"--class", "org.example.Chat"});
    X11Client editor({"--class", "org.gnome.TextEditor"});
    if (!desktop || !chat.isReady() || !editor.isReady()) {
        state.SkipWithError("no X desktop or no stand-in application (build x11_test_client)");
        return;
    }
    // Both are managed by the window manager before the session starts.
    QElapsedTimer managed;
    managed.start();
    const auto listed = [&](qint32 pid) {
        const auto apps = desktop->runningApplications();
        return std::any_of(apps.begin(), apps.end(), [&](const platform::RunningApp &a) { return a.pid == pid; });
    };
    while (!(listed(chat.pid()) && listed(editor.pid())) && managed.elapsed() < 5000) {
        desktop->sync();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // The workspace tells of the two launches from the event loop; they must reach nobody
    // before the session starts, or the session would take the blocked one for a launch
    // inside it and quit it.
    QCoreApplication::sendPostedEvents();
    Rig rig(desktop.get());
    MapWatcher watcher(smallestScreen());
    const int screens = int(QGuiApplication::screens().size());
    // The allowed application is the active one before each request.
    const auto backToEditor = [&] {
        rig.engine->setOverlay(OverlayState::none());
        watcher.requestActivation(editor.windows().value(0));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 2000) {
            desktop->sync();
            const auto front = desktop->frontmostApplication();
            if (front && front->pid == editor.pid())
                break;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        settle(60); // the old set goes and the next one is built ahead
    };
    // One untimed round first: the first shields build fonts and caches.
    const auto waitForShields = [&] {
        QElapsedTimer t;
        t.start();
        while (!watcher.mapped(size_t(screens)) && t.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    backToEditor();
    rig.clock.advance(5);
    watcher.clear();
    watcher.requestActivation(chat.windows().value(0));
    waitForShields();
    backToEditor();
    std::vector<double> first;
    std::vector<double> every;
    int missed = 0;
    for (auto _ : state) {
        rig.clock.advance(5); // past the hold-off that follows every return
        watcher.clear();
        const auto begin = watcher.requestActivation(chat.windows().value(0));
        waitForShields();
        const auto now = std::chrono::steady_clock::now();
        const auto ms = [&](std::optional<MapWatcher::Time> end) {
            return std::chrono::duration<double, std::milli>(end.value_or(now) - begin).count();
        };
        state.SetIterationTime(ms(watcher.mapped(1)) / 1000.0);
        // A request the window manager let pass (the editor never became active before it,
        // say) is counted, not timed.
        if (rig.shields->isShowing() && watcher.mapped(size_t(screens))) {
            first.push_back(ms(watcher.mapped(1)));
            every.push_back(ms(watcher.mapped(size_t(screens))));
        } else {
            ++missed;
        }
        state.PauseTiming();
        backToEditor();
        state.ResumeTiming();
    }
    std::sort(first.begin(), first.end());
    std::sort(every.begin(), every.end());
    state.counters["missed"] = missed;
    if (first.empty()) {
        state.SkipWithError("no shield came up");
    } else {
        state.counters["median_ms"] = percentile(first, 0.5);
        state.counters["min_ms"] = first.front();
        state.counters["p90_ms"] = percentile(first, 0.9);
        state.counters["max_ms"] = first.back();
        state.counters["every_median_ms"] = percentile(every, 0.5);
    }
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
