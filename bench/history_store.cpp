// Ten years of sessions: loading and saving a history of 30,000 records.
#include "core/deep_config.h"
#include "core/json_store.h"
#include "core/pomodoro_config.h"
#include "core/schedule.h"
#include "core/session_record.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QList<SessionRecord> tenYears()
{
    QList<SessionRecord> history;
    history.reserve(30'000);
    // Starts lie 10,000.123 s apart, so the last one (i = 29,999) falls about 300 million seconds,
    // some 9.5 years, after the first. Each session ends 4,000.5 s after its start, before the
    // next begins.
    for (int i = 0; i < 30'000; ++i) {
        const bool deep = i % 3 == 0;
        ActiveSession s(QStringLiteral("Profile %1").arg(i % 7), deep ? SessionMode::deep : SessionMode::pomodoro,
                        QStringLiteral("Finish chapter %1 of the report").arg(i), 700'000'000.0 + i * 10'000.123,
                        deep ? Schedule::deep(DeepConfig()) : Schedule::pomodoro(PomodoroConfig()), {}, {});
        s.attempts = i % 5;
        s.returns = i % 4;
        // One in ten is aborted and carries a reason, 3,000 in all; i = 30 is both deep and
        // aborted, i = 10 aborted pomodoro.
        const bool aborted = i % 10 == 0;
        history.append(SessionRecord(s, s.startedAt + 4000.5,
                                     aborted ? SessionOutcome::aborted : SessionOutcome::completed,
                                     aborted ? std::optional<QString>(QStringLiteral("meeting")) : std::nullopt));
    }
    return history;
}

void BM_HistoryLoad(benchmark::State &state)
{
    QTemporaryDir dir;
    JSONStore store(dir.path());
    // Written once before the loop, so only loading is timed. A failed write surfaces in the
    // loop's size check.
    store.save(tenYears(), QStringLiteral("history.json"));
    for (auto _ : state) {
        auto loaded = store.load<QList<SessionRecord>>(QStringLiteral("history.json"));
        benchmark::DoNotOptimize(loaded);
        // The empty result is tested before it is dereferenced; the count catches a partial load.
        if (!loaded || loaded->size() != 30'000)
            state.SkipWithError("history did not load");
    }
}
BENCHMARK(BM_HistoryLoad)->Unit(benchmark::kMillisecond);

void BM_HistorySave(benchmark::State &state)
{
    QTemporaryDir dir;
    JSONStore store(dir.path());
    // Built outside the loop to keep record construction out of the timing.
    const QList<SessionRecord> history = tenYears();
    for (auto _ : state)
        if (!store.save(history, QStringLiteral("history.json")))
            state.SkipWithError("history did not save");
}
BENCHMARK(BM_HistorySave)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
