// The panels' share of a session's beat, on three offscreen screens: the status title, the
// floating timer and the backdrop on every screen updated in place (goal: well under 1 ms
// of main-thread time a beat); and the quick thought panel from the hot key until it is on
// screen (goal: under 50 ms).

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/panels/backdrop_windows.h"
#include "app/panels/floating_timer.h"
#include "app/panels/panel_stack.h"
#include "app/panels/quick_thought_panel.h"
#include "app/ui/appearance.h"
#include "core/app_language.h"
#include "core/json_store.h"
#include "platform/backends.h"
#include "platform/desktop/status_item.h"
#include "platform/panel_windows.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_motion_setting.h"
#include "tests/fakes/fake_process_launcher.h"
#include "tests/fakes/fake_script_runner.h"
#include "tests/fakes/fake_sound_player.h"
#include "tests/fakes/fake_ticker.h"
#include "tests/fakes/fake_watchdog_agent.h"
#include "tests/fakes/fake_workspace.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Measures what the panels add to a session's beat, and how long the quick thought panel takes to
// appear. Desk holds what both benchmarks share, and its member order matters: the store takes the
// directory and clock, the data takes the store, and the engine takes nearly everything above it.
// In the beat benchmark the fired ticker drives the engine, whose onTick hook updates the status
// title and the backdrop. The screens come from main, which has to write their configuration and
// name it in the environment before QApplication is constructed.
struct Desk {
    QTemporaryDir dir;
    FakeClock clock;
    JSONStore store{dir.path(), clock};
    AppData data{store, clock};
    fakes::FakeWorkspace workspace;
    fakes::FakeTicker ticker;
    fakes::FakeSoundPlayer sound;
    fakes::FakeWatchdogAgent watchdog;
    fakes::FakeScriptRunner scripts;
    fakes::FakeProcessLauncher launcher;
    // An ini file in the temporary directory, so that the panels neither read nor change the
    // user's own settings.
    QSettings settings{dir.filePath(QStringLiteral("panels.ini")), QSettings::IniFormat};
    std::unique_ptr<platform::PanelWindows> windows = platform::createPanelWindows();
    fakes::FakeMotionSetting lessMotion{true};
    SessionController engine{
        {data, clock, workspace, ticker, sound, watchdog, scripts, launcher, {}, QList<EndMarks::Place>{}}};
    PanelStack stack;
};

void BM_PanelsTick(benchmark::State &state)
{
    Desk d;
    QMenu menu;
    platform::StatusItem item(&menu, QIcon(), QIcon(), platform::StatusItem::Kind::strip);
    FloatingTimer timer(
        d.engine, d.stack, [] {}, d.clock, d.settings, *d.windows);
    BackdropWindows backdrop(
        d.engine, d.data, [] {}, d.clock, d.lessMotion, *d.windows);
    // What the shell does on each beat.
    d.engine.onTick = [&] {
        const auto &status = d.engine.status();
        // With a status the title is a space and the compact remaining time; without one it is an
        // empty string, which clears the old text.
        const QString title =
            status ? QStringLiteral(" ")
                         + appLanguage::compactRemaining(Appearance::shared().language(), status->remainingInSegment)
                   : QString();
        // Compared first, so that a beat which leaves the text as it was does not touch the status
        // item.
        if (item.title() != title)
            item.setTitle(title);
        backdrop.setVisible(status && status->isLocked());
    };
    Profile profile(QStringLiteral("Bench"), SessionMode::deep);
    // 10,080 minutes, or 604,800 beats of one second, to keep the session from running out during
    // the measurement.
    profile.deep.totalMinutes = 7 * 24 * 60;
    profile.deep.breakEveryMinutes = 0;
    d.engine.start(profile, QStringLiteral("bench"));
    timer.setVisible(true);
    QCoreApplication::processEvents();
    // The goal is stated for three screens, so another number of backdrop windows is an error. As
    // it is set before the loop, no beat is then timed.
    if (backdrop.windows().size() != 3)
        state.SkipWithError("three screens expected");
    for (auto _ : state) {
        // No events are processed in this loop. The time covers what runs directly inside the fire
        // call, not repaints that are left in the event queue.
        d.clock.advance(1);
        d.ticker.fire();
    }
    state.counters["screens"] = double(QGuiApplication::screens().size());
}

void BM_QuickThoughtOpens(benchmark::State &state)
{
    Desk d;
    // One panel serves all iterations, so its construction is not in the measured time.
    QuickThoughtPanel quick(d.data, d.stack, d.settings, *d.windows);
    for (auto _ : state) {
        quick.show();
        QCoreApplication::processEvents();
        if (!quick.window() || !quick.window()->isVisible())
            state.SkipWithError("not shown");
        // Only opening is measured. Closing happens with the timer paused, and its events are
        // handled before the next show.
        state.PauseTiming();
        quick.close();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_PanelsTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuickThoughtOpens)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Three screens of different sizes.
    QTemporaryDir configDir;
    const QString config = configDir.filePath(QStringLiteral("screens.json"));
    // The screens touch without overlapping: c spans x from -1280 to 0, a from 0 to 1512, b from
    // 1512 to 3432.
    QFile f(config);
    if (f.open(QIODevice::WriteOnly))
        f.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": false, "screens": [
            {"name": "a", "x": 0, "y": 0, "width": 1512, "height": 982, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
            {"name": "b", "x": 1512, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
            {"name": "c", "x": -1280, "y": 100, "width": 1280, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    // Closing flushes the text to disk before the platform plugin reads the file.
    f.close();
    // Replaces whatever platform the environment names, since the beat benchmark depends on these
    // three screens.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
