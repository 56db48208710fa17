// Parking one thought with 20,000 and 60,000 thoughts already kept: the main thread's time
// from the park to the list stored and the changes handed to the phone link (goal at
// 60,000: under 50 ms). The phone link counts what it is handed and sends nothing.
#include "app/app_data.h"
#include "app/phone/phone_link.h"
#include "core/json_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

// The inherited constructors let the factory below build this link with the same arguments AppData
// supplies, and the count is read back through a plain pointer.
class CountingPhoneLink : public PhoneLink {
public:
    using PhoneLink::PhoneLink;
    int sent = 0;
    void sendThought(const PhoneThought &) override { ++sent; }
};

// Reads the CPU time of the calling thread alone, so waiting and work on other threads are left
// out. Only the difference between two readings has a meaning.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_ParkOneThought(benchmark::State &state)
{
    const int kept = int(state.range(0));
    QTemporaryDir dir;
    JSONStore store(dir.path());
    // This pointer does not own the link. It stays null until the factory runs, and the factory
    // writes it by reference, so the link must exist before `link->sent` is touched.
    CountingPhoneLink *link = nullptr;
    AppData data(store, SystemClock::instance(), [&link](JSONStore &s, std::function<void(const QString &)> log) {
        auto l = std::make_unique<CountingPhoneLink>(s, std::move(log));
        link = l.get();
        return std::unique_ptr<PhoneLink>(std::move(l));
    });
    QList<Thought> thoughts;
    thoughts.reserve(kept);
    const Instant now = SystemClock::instance().now();
    // Times run from oldest to newest in steps of 60: the first lies 60 × `kept` before `now`, the
    // last 60 before it.
    for (int i = 0; i < kept; ++i)
        thoughts.append(Thought(QStringLiteral("kept thought number %1, for a break").arg(i), now - 60.0 * (kept - i)));
    data.setThoughts(thoughts);
    (void)data.phoneLink();
    // Drops whatever was counted during the setup, so `sent_per_park` covers the timed parks
    // alone.
    link->sent = 0;

    double mainThread = 0;
    int n = 0;
    for (auto _ : state) {
        const double cpuBefore = threadSeconds();
        QElapsedTimer wall;
        wall.start();
        data.addThought(QStringLiteral("a new thought %1").arg(n++));
        state.SetIterationTime(wall.nsecsElapsed() / 1e9);
        mainThread += threadSeconds() - cpuBefore;
    }
    // The goal is judged by this mean CPU time, not by the wall time that the benchmark reports
    // for each iteration.
    const double cpuMs = 1000.0 * mainThread / double(state.iterations());
    state.counters["main_thread_ms"] = cpuMs;
    state.counters["sent_per_park"] = double(link->sent) / double(state.iterations());
    if (kept == 60'000)
        state.SetLabel(cpuMs < 50.0 ? "goal < 50 ms met" : "goal < 50 ms MISSED");
}
// Every park lengthens the list, so ten fixed iterations keep it near its nominal size: 60,000
// grows to 60,010 at most.
BENCHMARK(BM_ParkOneThought)->Arg(20'000)->Arg(60'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
