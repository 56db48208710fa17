// Statistics over ten years of heavy use (30,000 sessions):
//   BM_Summary/<period>  one period's summary              goal: under 10 ms
//   BM_PageOpen          the statistics page built and laid out  goal: under 50 ms
//   BM_HoverRepaint      one hover move and its repaint     goal: under 4 ms
// With --write-history=PATH it writes such a history file and exits (for startup_history.sh).
#include "app/app_data.h"
#include "app/stats/daily_chart.h"
#include "app/stats/stats_view.h"
#include "core/data_files.h"
#include "core/json_store.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/gui_setup.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>

namespace {

// Makes one artificial history of 30,000 sessions, dated back from this fixed instant, and times
// the summary, the page and the chart's hover over it. The benchmarks share a single cached copy,
// which PageFixture hands to an AppData whose clock stands at the same instant. With the write
// option, main saves a newly built history and exits before any QApplication exists.
const Instant kNow = instant::fromDateTime(QDateTime(QDate(2026, 3, 20), QTime(15, 0), QTimeZone::utc()));

// Eight sessions a day for ten years and a bit, over nine projects, newest first.
QList<SessionRecord> tenYears()
{
    QList<SessionRecord> history;
    history.reserve(30'000);
    for (int i = 0; i < 30'000; ++i) {
        SessionRecord r;
        r.id = QUuid::createUuid();
        // 7 and 9 have no common factor, so the names pass through all nine projects before
        // repeating: 0, 7, 5, 3, 1, 8, 6, 4, 2.
        r.profileName = QStringLiteral("Project %1").arg((i * 7) % 9);
        r.intent = i % 3 ? QStringLiteral("Finish chapter %1 of the report").arg(i) : QString();
        // A start every 10,800 seconds makes eight a day, so 30,000 sessions span 3,750 days. The
        // newest starts 3,600 seconds before kNow and ends 600 seconds before it, so none reaches
        // into the future.
        r.startedAt = kNow - 3600.0 - i * 10'800.0;
        r.endedAt = r.startedAt + 3000;
        // From 1,500 to 2,700 seconds, which stays below the session's length of 3,000.
        r.focusedSeconds = 1500 + (i % 5) * 300;
        // Odd sessions get 1 or 3 rounds; even ones keep the field's default value.
        if (i % 2)
            r.completedRounds = i % 4;
        r.returns = i % 3;
        history.append(r);
    }
    return history;
}

const QList<SessionRecord> &history()
{
    // Built on the first call and then shared by reference, so the 30,000 records are made only
    // once for all benchmarks.
    static const QList<SessionRecord> h = tenYears();
    return h;
}

void BM_Summary(benchmark::State &state)
{
    // The argument is an index into the list of periods, 0 to 3 as registered below.
    const StatsPeriod period = statsPeriod::allCases()[state.range(0)];
    state.SetLabel(statsPeriod::rawValue(period).toStdString());
    const QTimeZone zone = QTimeZone::systemTimeZone();
    for (auto _ : state) {
        StatsSummary s(history(), period, kNow, zone);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_Summary)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

struct PageFixture {
    QTemporaryDir dir;
    FakeClock clock{kNow};
    JSONStore store{dir.path(), clock};
    std::unique_ptr<AppData> data;
    PageFixture()
    {
        data = std::make_unique<AppData>(store, clock);
        data->setHistory(history());
    }
};

void BM_PageOpen(benchmark::State &state)
{
    PageFixture f;
    for (auto _ : state) {
        StatsView view(*f.data);
        view.resize(980, 820);
        view.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(view.summary().sessions);
    }
}
BENCHMARK(BM_PageOpen)->Unit(benchmark::kMillisecond);

void BM_HoverRepaint(benchmark::State &state)
{
    PageFixture f;
    StatsView view(*f.data);
    view.setPeriod(StatsPeriod::month);
    view.resize(980, 820);
    view.show();
    QApplication::processEvents();
    DailyChartCanvas *canvas = view.dailyChart()->canvas();
    // Created after the events are handled, when the canvas has its final size, and reused so that
    // allocation is not timed.
    QPixmap target(canvas->size());
    int day = 0;
    for (auto _ : state) {
        const QPointF pos(canvas->geometry().bandCentre(day), 100);
        QMouseEvent move(QEvent::MouseMove, pos, canvas->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // Delivered synchronously, so the canvas has handled the move before render paints it.
        QApplication::sendEvent(canvas, &move);
        canvas->render(&target);
        // Moves to another day each time, 29 being followed by 0, so that no iteration repeats the
        // previous position.
        day = (day + 1) % 30;
    }
}
BENCHMARK(BM_HoverRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--write-history=", 16) == 0) {
            // The option's text is 16 characters long, so the path starts at offset 16. The exit
            // code is 0 only if the save succeeds.
            const QString path = QString::fromLocal8Bit(argv[i] + 16);
            const QFileInfo info(path);
            JSONStore store(info.absolutePath());
            return store.save(tenYears(), info.fileName()) ? 0 : 1;
        }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::prepareGui(QStringLiteral(SORVANEL_SOURCE_DIR "/third_party/fonts"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
