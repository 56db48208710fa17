// The event loop's longest wait while a long history is worked on, at 30,000 and 100,000
// records (ten and thirty years of heavy use):
//   session end   a session ended through the emergency exit, until its record is on disk
//   stats open    the statistics page made and shown, until its figures are on it
//   stats period  the period switched to all time, until its figures are on the page
// goal: no wait over 200 ms at any size. Each figure is the longest time between two beats of
// a 1 ms timer while the work runs, and, beside it, how long the work took in all.
#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/stats/stats_view.h"
#include "core/data_files.h"
#include "core/json_store.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_process_launcher.h"
#include "tests/fakes/fake_script_runner.h"
#include "tests/fakes/fake_sound_player.h"
#include "tests/fakes/fake_ticker.h"
#include "tests/fakes/fake_watchdog_agent.h"
#include "tests/fakes/fake_workspace.h"
#include "tests/support/gui_setup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

const Instant kNow = instant::fromDateTime(QDateTime(QDate(2026, 3, 20), QTime(15, 0), QTimeZone::utc()));

QList<SessionRecord> history(int size)
{
    QList<SessionRecord> records;
    records.reserve(size);
    for (int i = 0; i < size; ++i) {
        SessionRecord r;
        r.id = QUuid::createUuid();
        r.profileName = QStringLiteral("Project %1").arg((i * 7) % 9);
        r.intent = i % 3 ? QStringLiteral("Finish chapter %1 of the report").arg(i) : QString();
        r.startedAt = kNow - 3600.0 - i * 3'600.0;
        r.endedAt = r.startedAt + 3000;
        r.focusedSeconds = 1500 + (i % 5) * 300;
        if (i % 2)
            r.completedRounds = i % 4;
        r.returns = i % 3;
        if (i % 10 == 0) {
            r.outcome = SessionOutcome::aborted;
            r.exitReason = QStringLiteral("a meeting came up");
        }
        records.append(r);
    }
    return records;
}

struct Wait {
    double longestGapMs = 0;
    double totalMs = 0;
    // The main thread's own processor time for the work itself: on a busy machine the wait
    // above also holds the time other programs had the processor.
    double workCpuMs = 0;
    bool done = false;
};

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Runs `work` from the event loop and beats every millisecond until `done` holds (at most a
// minute), noting the longest time between two beats.
Wait measure(const std::function<void()> &work, const std::function<bool()> &done)
{
    Wait wait;
    QElapsedTimer total;
    QElapsedTimer sinceBeat;
    QTimer beat;
    beat.setInterval(1);
    QEventLoop loop;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        wait.longestGapMs = std::max(wait.longestGapMs, sinceBeat.nsecsElapsed() / 1e6);
        sinceBeat.restart();
        if (done() || total.elapsed() > 60'000) {
            wait.done = done();
            wait.totalMs = total.nsecsElapsed() / 1e6;
            loop.quit();
        }
    });
    QTimer::singleShot(0, [&] {
        total.start();
        sinceBeat.start();
        beat.start();
        const double cpu = threadCpuMs();
        work();
        wait.workCpuMs = threadCpuMs() - cpu;
        wait.longestGapMs = std::max(wait.longestGapMs, sinceBeat.nsecsElapsed() / 1e6);
        sinceBeat.restart();
    });
    loop.exec();
    return wait;
}

void print(int size, const char *what, const Wait &wait, bool &overGoal)
{
    overGoal |= !wait.done || wait.longestGapMs > 200;
    std::printf(
        "%7d records  %-13s longest wait %7.1f ms  in all %7.1f ms  main thread's work %6.1f ms of processor%s\n", size,
        what, wait.longestGapMs, wait.totalMs, wait.workCpuMs, wait.done ? "" : "  (never finished)");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testsupport::prepareGui(QStringLiteral(SORVANEL_SOURCE_DIR "/third_party/fonts"));
    {
        // The first page of the process loads the fonts and styles: work of the toolkit's,
        // not the history's, and done once the window shows at the start.
        QTemporaryDir dir;
        FakeClock clock(kNow);
        JSONStore store(dir.path(), clock);
        AppData data(store, clock);
        StatsView warm(data);
        warm.resize(980, 820);
        warm.show();
        QApplication::processEvents();
    }
    bool overGoal = false;
    for (const int size : {30'000, 100'000}) {
        QTemporaryDir dir;
        FakeClock clock(kNow);
        {
            JSONStore writer(dir.path(), clock);
            writer.save(history(size), dataFile::history());
        }
        JSONStore store(dir.path(), clock);
        AppData data(store, clock);
        // Read at the start, off the main thread, as the program does once its window shows.
        data.history();

        fakes::FakeWorkspace workspace;
        fakes::FakeTicker ticker;
        fakes::FakeSoundPlayer sound;
        fakes::FakeWatchdogAgent watchdog;
        fakes::FakeScriptRunner scripts;
        fakes::FakeProcessLauncher launcher;
        SessionController engine(SessionController::Services{
            data, clock, workspace, ticker, sound, watchdog, scripts, launcher, {}, QList<EndMarks::Place>{}});
        engine.start(Profile(QStringLiteral("Writing"), SessionMode::pomodoro), QStringLiteral("draft"));
        clock.advance(600);
        const QString sessionFile = store.path(dataFile::activeSession());
        print(size, "session end",
              measure(
                  [&] {
                      engine.beginEmergencyExit();
                      clock.advance(120);
                      engine.confirmEmergencyExit(QStringLiteral("the building is being evacuated"));
                  },
                  [&] { return !engine.isActive() && !data.isWritingHistory() && !QFile::exists(sessionFile); }),
              overGoal);

        std::unique_ptr<StatsView> view;
        print(size, "stats open",
              measure(
                  [&] {
                      view = std::make_unique<StatsView>(data);
                      view->resize(980, 820);
                      view->show();
                  },
                  [&] { return view && !view->isLooking(); }),
              overGoal);
        print(size, "stats period",
              measure([&] { view->setPeriod(StatsPeriod::all); }, [&] { return !view->isLooking(); }), overGoal);
        if (view->summary().sessions != size + 1) {
            std::printf("the page shows %lld sessions of %d\n", qint64(view->summary().sessions), size + 1);
            overGoal = true;
        }
    }
    std::printf(overGoal ? "over the goal of 200 ms\n" : "every wait within 200 ms\n");
    return overGoal ? 1 : 0;
}
