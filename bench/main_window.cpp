// The main window's interactive costs on the offscreen platform: building and showing the
// window's content, switching tabs (the new page built, laid out and painted, the old one
// deleted) and one step of a timing slider drag with its write of "profiles.json".
// Goals: a tab switch under 30 ms and a slider step under 5 ms of main-thread time. The
// time to the window on screen after a real start is measured by bench/startup.sh.

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/main_window/main_view.h"
#include "app/main_window/start_view.h"
#include "app/main_window/time_slider.h"
#include "core/json_store.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_motion_setting.h"
#include "tests/fakes/fake_process_launcher.h"
#include "tests/fakes/fake_script_runner.h"
#include "tests/fakes/fake_sound_player.h"
#include "tests/fakes/fake_ticker.h"
#include "tests/fakes/fake_watchdog_agent.h"
#include "tests/fakes/fake_workspace.h"
#include "tests/support/gui_setup.h"

#include <QApplication>
#include <QSlider>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct World {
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
    const fakes::FakeMotionSetting motion;
    SessionController engine{
        {data, clock, workspace, ticker, sound, watchdog, scripts, launcher, {}, QList<EndMarks::Place>{}}};

    World()
    {
        QList<Profile> profiles;
        for (int i = 0; i < 8; ++i)
            profiles << Profile(QStringLiteral("Profile %1").arg(i), i % 2 ? SessionMode::deep : SessionMode::pomodoro);
        data.setProfiles(profiles);
    }
};

void settle(QWidget *w)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    w->repaint();
}

void BM_MainViewShown(benchmark::State &state)
{
    World world;
    for (auto _ : state) {
        MainView view(world.engine, world.data, world.motion);
        view.resize(980, 820);
        view.show();
        settle(&view);
    }
}
BENCHMARK(BM_MainViewShown)->Unit(benchmark::kMillisecond);

void BM_TabSwitch(benchmark::State &state)
{
    World world;
    MainView view(world.engine, world.data, world.motion);
    view.resize(980, 820);
    view.show();
    settle(&view);
    const MainTab away = MainTab(state.range(0));
    bool there = false;
    for (auto _ : state) {
        view.select(there ? MainTab::start : away);
        settle(&view);
        there = !there;
    }
}
BENCHMARK(BM_TabSwitch)
    ->Arg(int(MainTab::profiles))
    ->Arg(int(MainTab::stats))
    ->Arg(int(MainTab::settings))
    ->Unit(benchmark::kMillisecond);

void BM_SliderDragStep(benchmark::State &state)
{
    World world;
    MainView view(world.engine, world.data, world.motion);
    view.resize(980, 820);
    view.show();
    settle(&view);
    auto *page = qobject_cast<StartView *>(view.page());
    QSlider *slider = page->sliders().first()->slider();
    slider->setSliderDown(true);
    int position = 25;
    for (auto _ : state) {
        // Each report lands on a new step, so every one writes the profiles file.
        position = position == 120 ? 5 : position + 5;
        slider->setValue(position);
        // What the event loop does next: paint the parts that changed.
        QCoreApplication::processEvents();
    }
    slider->setSliderDown(false);
}
BENCHMARK(BM_SliderDragStep)->Unit(benchmark::kMicrosecond);

// The part of a slider step that is the store's: the list assigned and the file written.
void BM_ProfilesWriteAlone(benchmark::State &state)
{
    World world;
    qint64 minutes = 25;
    for (auto _ : state) {
        minutes = minutes == 120 ? 5 : minutes + 5;
        QList<Profile> profiles = world.data.profiles();
        profiles[0].pomodoro.workMinutes = minutes;
        world.data.setProfiles(profiles);
    }
}
BENCHMARK(BM_ProfilesWriteAlone)->Unit(benchmark::kMicrosecond);

// A step without the paint that follows it.
void BM_SliderStepUnpainted(benchmark::State &state)
{
    World world;
    MainView view(world.engine, world.data, world.motion);
    view.resize(980, 820);
    view.show();
    settle(&view);
    QSlider *slider = qobject_cast<StartView *>(view.page())->sliders().first()->slider();
    slider->setSliderDown(true);
    int position = 25;
    for (auto _ : state) {
        position = position == 120 ? 5 : position + 5;
        slider->setValue(position);
    }
    slider->setSliderDown(false);
    settle(&view);
}
BENCHMARK(BM_SliderStepUnpainted)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::prepareGui(QString());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
