#pragma once
// Panels over a session engine wired to fakes, on three offscreen screens:
//   primary 1512 x 982 at (0, 0), "right" 1920 x 1080 at (1512, 0), "far" 1280 x 800 at (3432, 200).
// (The offscreen display makes the screen whose name sorts first the primary one.)
// Their places go to a settings file in a temporary folder.

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/panels/panel_stack.h"
#include "app/phone/phone_link.h"
#include "app/ui/appearance.h"
#include "core/data_files.h"
#include "core/json_store.h"
#include "core/profile.h"
#include "core/segment.h"
#include "platform/panel_windows.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_motion_setting.h"
#include "tests/fakes/fake_panel_windows.h"
#include "tests/fakes/fake_process_launcher.h"
#include "tests/fakes/fake_script_runner.h"
#include "tests/fakes/fake_sound_player.h"
#include "tests/fakes/fake_ticker.h"
#include "tests/fakes/fake_watchdog_agent.h"
#include "tests/fakes/fake_workspace.h"
#include "tests/support/event_log.h"
#include "tests/support/recording_phone_link.h"
#include "tests/support/screenshots.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace panels_test {

constexpr Instant kT0 = 800'000'000.0;
constexpr qint32 kSelfPid = 4242;

inline QList<Segment> minutesPlan(std::initializer_list<std::pair<SegmentKind, double>> items)
{
    QList<Segment> out;
    for (const auto &[kind, minutes] : items)
        out.append({kind, minutes * 60});
    return out;
}

class PanelTest : public ::testing::Test {
protected:
    PanelTest()
    {
        screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
        store = std::make_unique<JSONStore>(dir.path(), clock);
        data = std::make_unique<AppData>(*store, clock, [this](JSONStore &s, PhoneLink::Log log) {
            auto link = std::make_unique<testsupport::RecordingPhoneLink>(s, std::move(log));
            phone = link.get();
            return link;
        });
        data->phoneLink();
        // The appearance follows the stored settings: keep them in English.
        AppSettings english = data->settings();
        english.language = AppLanguage::english;
        data->setSettings(english);
        workspace.setCurrentProcessID(kSelfPid);
        engine = std::make_unique<SessionController>(SessionController::Services{
            *data, clock, workspace, ticker, sound, watchdog, scripts, launcher, {}, noEndMarks, nullptr});
        settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("panels.ini")), QSettings::IniFormat);
    }
    ~PanelTest() override { screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk); }

    // Starts a session at kT0 with the given plan and goal.
    void startSession(const QList<Segment> &segments, const QString &goal = QStringLiteral("chapter two"))
    {
        clock.set(kT0);
        engine->begin(ActiveSession(QStringLiteral("Writing"), SessionMode::pomodoro, goal, kT0, segments, {}, {}));
    }
    void tickAt(double offset)
    {
        clock.set(kT0 + offset);
        ticker.fire();
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QStringList logLines() const { return testsupport::eventLogLines(store->path(dataFile::eventsLog())); }

    QTemporaryDir dir;
    FakeClock clock{kT0};
    std::unique_ptr<JSONStore> store;
    std::unique_ptr<AppData> data;
    testsupport::RecordingPhoneLink *phone = nullptr;
    fakes::FakeWorkspace workspace;
    fakes::FakeTicker ticker;
    fakes::FakeSoundPlayer sound;
    fakes::FakeWatchdogAgent watchdog;
    fakes::FakeScriptRunner scripts;
    fakes::FakeProcessLauncher launcher;
    // A session's end is never noted outside the test's own folder.
    const QList<EndMarks::Place> noEndMarks;
    std::unique_ptr<SessionController> engine;
    std::unique_ptr<QSettings> settings;
    fakes::FakePanelWindows windows;
    // The desktop's reduce-motion setting as the panels see it: off unless a test says so.
    fakes::FakeMotionSetting motion;
    // The panels' own stack: nothing of another test's panels reaches it.
    PanelStack stack;
};

} // namespace panels_test
