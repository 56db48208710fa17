// Speed of the X11 workspace. Needs an X display with a window manager; bench/workspace.sh
// runs it inside a private one. Started any other way it says so and does nothing.
//
//   BM_RunningApplications  running() over 50 client windows (goal: under 2 ms)
//   BM_ActivationNotice     from an activation request to the workspace's notice
//                           (goal: median under 5 ms; see the median_ms counter)
//   BM_CreateWorkspace      the program's main thread in making the workspace, with its
//                           connection opened on the spot (/0) or ahead while the rest of
//                           the start ran (/1)
#include "platform/x11/x11_workspace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace {

struct Client {
    std::unique_ptr<QProcess> process;
    qint32 pid = 0;
    std::vector<xcb_window_t> windows;

    Client() = default;
    Client(Client &&) = default;
    ~Client()
    {
        if (process && process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
};

Client startClient(const QStringList &arguments)
{
    Client c;
    c.process = std::make_unique<QProcess>();
    c.process->start(QCoreApplication::applicationDirPath() + QStringLiteral("/x11_test_client"), arguments);
    if (!c.process->waitForReadyRead(10000))
        return c;
    const QStringList words = QString::fromUtf8(c.process->readLine()).trimmed().split(u' ');
    c.pid = words.value(1).toInt();
    for (const QString &w : words.mid(2))
        c.windows.push_back(w.toUInt());
    return c;
}

bool waitUntil(platform::X11Workspace &ws, const std::function<bool()> &condition)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        ws.sync();
        QCoreApplication::processEvents();
        if (condition())
            return true;
    }
    return false;
}

void BM_RunningApplications(benchmark::State &state)
{
    auto ws = platform::X11Workspace::create();
    std::vector<Client> clients;
    for (int i = 0; i < 10; ++i)
        clients.push_back(startClient({"--class", QStringLiteral("Bench%1").arg(i), "--windows", "5"}));
    const bool ready = waitUntil(*ws, [&] {
        const QList<platform::RunningApp> apps = ws->runningApplications();
        int windows = 0;
        for (const Client &c : clients) {
            const bool listed =
                std::any_of(apps.cbegin(), apps.cend(), [&](const auto &app) { return app.pid == c.pid; });
            windows += c.pid > 0 && listed ? int(c.windows.size()) : 0;
        }
        return windows == 50;
    });
    if (!ready) {
        for (const Client &c : clients)
            std::fprintf(stderr, "client pid %d windows %zu first %x\n", c.pid, c.windows.size(),
                         c.windows.empty() ? 0 : c.windows.front());
        for (const auto &app : ws->runningApplications())
            std::fprintf(stderr, "app %d %s\n", app.pid, qPrintable(app.bundleID));
        state.SkipWithError("clients did not appear");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ws->runningApplications());
    state.counters["apps"] = double(ws->runningApplications().size());
    state.counters["windows"] = 50;
}
BENCHMARK(BM_RunningApplications)->Unit(benchmark::kMicrosecond);

void BM_ActivationNotice(benchmark::State &state)
{
    auto ws = platform::X11Workspace::create();
    Client a = startClient({"--class", "BenchA"});
    Client b = startClient({"--class", "BenchB"});
    if (!waitUntil(*ws, [&] { return ws->runningApplications().size() >= 2; })) {
        state.SkipWithError("clients did not appear");
        return;
    }

    // The request comes from another client, as a pager or the user's click would.
    int screen = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screen);
    xcb_ewmh_connection_t ewmh;
    xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(c, &ewmh), nullptr);

    qint32 noticed = 0;
    QEventLoop loop;
    QObject::connect(ws.get(), &platform::Workspace::applicationActivated, &loop, [&](const platform::RunningApp &app) {
        noticed = app.pid;
        loop.quit();
    });
    std::vector<double> latencies;
    bool toA = true;
    for (auto _ : state) {
        const Client &target = toA ? a : b;
        toA = !toA;
        noticed = 0;
        QElapsedTimer t;
        t.start();
        xcb_ewmh_request_change_active_window(&ewmh, screen, target.windows.front(), XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                              XCB_CURRENT_TIME, 0);
        xcb_flush(c);
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        while (noticed != target.pid && t.elapsed() < 2000)
            loop.exec();
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        latencies.push_back(seconds * 1000.0);
    }
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty())
        state.counters["median_ms"] = latencies[latencies.size() / 2];
    xcb_ewmh_connection_wipe(&ewmh);
    xcb_disconnect(c);
}
BENCHMARK(BM_ActivationNotice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_CreateWorkspace(benchmark::State &state)
{
    const bool ahead = state.range(0) != 0;
    for (auto _ : state) {
        if (ahead) {
            state.PauseTiming();
            platform::X11Workspace::connectAhead();
            // The rest of the start, which takes far longer than this, runs meanwhile.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(platform::X11Workspace::create());
    }
}
BENCHMARK(BM_CreateWorkspace)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Only inside the private server of bench/workspace.sh: the benchmark opens windows and
    // moves the focus, which nobody wants on their own desktop.
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("SORVANEL_BENCH_PRIVATE_X11")) {
        std::printf("bench_workspace: runs inside its own X server; use bench/workspace.sh\n");
        return 0;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
