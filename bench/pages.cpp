// The main window's pages under load, on the offscreen platform: opening the thoughts
// page with 5,000 thoughts (goal: under 100 ms), one beat of a session with the
// active-session page shown (goal: under 1 ms, layout and painting included), and a
// language switch with the main window, the floating timer, the backdrop and the
// settings page open (goal: everything redrawn in under 100 ms).

#include "app/app_data.h"
#include "app/app_delegate.h"
#include "app/engine/session_controller.h"
#include "app/main_window/active_session_view.h"
#include "app/main_window/settings_view.h"
#include "app/main_window/thoughts_view.h"
#include "app/panels/floating_timer.h"
#include "core/json_store.h"
#include "core/segment.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_motion_setting.h"
#include "tests/fakes/fake_process_launcher.h"
#include "tests/fakes/fake_script_runner.h"
#include "tests/fakes/fake_sound_player.h"
#include "tests/fakes/fake_ticker.h"
#include "tests/fakes/fake_watchdog_agent.h"
#include "tests/fakes/fake_workspace.h"
#include "tests/support/fake_app_environment.h"
#include "tests/support/gui_setup.h"

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Builds the app's data over a temporary directory and a fake clock that starts at one fixed
// instant, then times real widgets on top of it. The thoughts benchmark creates, shows and grabs a
// new page in each iteration; the session benchmark keeps one page and drives the engine through
// clock and ticker; the language benchmark launches the whole delegate and changes a setting while
// its windows are open. Setup stands before each timed loop, so only the loop bodies count.
constexpr Instant kT0 = 800'000'000.0;

void BM_OpenThoughtsPage(benchmark::State &state)
{
    // Declared first and so destroyed last: the directory outlives the store and the data built on
    // it.
    QTemporaryDir dir;
    FakeClock clock(kT0);
    JSONStore store(dir.path(), clock);
    AppData data(store, clock);
    QList<Thought> thoughts;
    for (int i = 0; i < state.range(0); ++i) {
        // Mostly one line, every tenth a longer one that wraps.
        const QString text = i % 10 == 0 ? QStringLiteral("A longer thought number %1 that goes on about the chapter, "
                                                          "the outline, the editor and the deadline next week")
                                               .arg(i)
                                         : QStringLiteral("thought number %1").arg(i);
        // Each thought is older than the one before it, so the list runs newest first: i = 0 gets
        // kT0, i = 4999 gets kT0 - 4999.
        thoughts.append(Thought(text, kT0 - i));
    }
    data.setThoughts(thoughts);
    for (auto _ : state) {
        // The page is local to the iteration, so its construction and its destruction are both
        // part of the measured time.
        ThoughtsView page(data);
        page.resize(980, 820);
        page.show();
        // Handles the events that showing the page has queued, before grab renders it into a
        // pixmap.
        QApplication::processEvents();
        benchmark::DoNotOptimize(page.grab());
    }
    state.counters["thoughts"] = double(state.range(0));
    state.SetLabel("goal: under 100 ms at 5000");
}

void BM_ActiveSessionTick(benchmark::State &state)
{
    QTemporaryDir dir;
    FakeClock clock(kT0);
    JSONStore store(dir.path(), clock);
    AppData data(store, clock);
    fakes::FakeWorkspace workspace;
    fakes::FakeTicker ticker;
    fakes::FakeSoundPlayer sound;
    fakes::FakeWatchdogAgent watchdog;
    fakes::FakeScriptRunner scripts;
    fakes::FakeProcessLauncher launcher;
    const fakes::FakeMotionSetting motion;
    workspace.setCurrentProcessID(1);
    SessionController engine(
        {data, clock, workspace, ticker, sound, watchdog, scripts, launcher, {}, QList<EndMarks::Place>{}});
    ActiveSessionView page(engine, data, motion);
    page.resize(980, 820);
    page.show();
    // One work segment of 604,800 seconds. Each iteration uses up one second, so the session
    // outlasts that many beats less one.
    engine.begin(ActiveSession(QStringLiteral("Bench"), SessionMode::deep, QStringLiteral("Finish chapter two"), kT0,
                               {Segment{SegmentKind::work, 7 * 24 * 3600.0}}, {}, {}));
    QApplication::processEvents();
    for (auto _ : state) {
        // The clock moves before the ticker fires, so that the beat finds a time one second later
        // than the last one.
        clock.advance(1);
        ticker.fire();
        // The page's new minute reaches the screen.
        QApplication::processEvents();
    }
    // Beats without a running session would look cheap, so such a run is reported as an error and
    // not as a result.
    if (!engine.isActive())
        state.SkipWithError("the session did not run");
    state.SetLabel("goal: under 1 ms");
}

void BM_LanguageSwitch(benchmark::State &state)
{
    QTemporaryDir dir;
    FakeClock clock(kT0);
    testsupport::FakeAppEnvironment services;
    AppEnvironment env = services.make(dir.path(), clock, 1);
    AppDelegate delegate({QStringLiteral("sorvanel")}, std::move(env));
    // Returns at once, because the lines below dereference what a successful launch provides.
    if (!delegate.applicationDidFinishLaunching()) {
        state.SkipWithError("launch failed");
        return;
    }
    AppData &data = *delegate.data();
    delegate.controller()->begin(ActiveSession(QStringLiteral("Bench"), SessionMode::deep,
                                               QStringLiteral("Chapter two"), kT0, {Segment{SegmentKind::work, 3600}},
                                               {}, {}));
    delegate.showMainWindow();
    SettingsView settings(data);
    settings.resize(980, 820);
    settings.show();
    QApplication::processEvents();
    // An error set before the loop makes the loop run no iterations, so no time is reported
    // without the floating timer on screen.
    if (!delegate.floatingTimer()->isVisible())
        state.SkipWithError("the floating timer is not open");
    const QList<AppLanguage> languages = {AppLanguage::english, AppLanguage::german, AppLanguage::persian};
    int next = 0;
    for (auto _ : state) {
        AppSettings s = data.settings();
        // Goes round the list: 0 is English, 1 German, 2 Persian, 3 English again. Two iterations
        // in a row never ask for the same language, so the second has a real change to apply.
        s.language = languages[next++ % languages.size()];
        data.setSettings(s);
        // Every open window lays out and paints again.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                benchmark::DoNotOptimize(w->grab());
    }
}

} // namespace

// The run with 10 thoughts shows the page's base cost, against which the growth at 5,000 can be
// read.
BENCHMARK(BM_OpenThoughtsPage)->Arg(10)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ActiveSessionTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LanguageSwitch)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform when constructed. A platform already
    // set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::prepareGui(QString());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
