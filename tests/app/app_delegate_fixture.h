/*
 * Launches an AppDelegate on a temporary data folder and steers it from outside: a test may first
 * save settings or a session, then calls make() or launch(), then drives the clock, the ticker,
 * the hot key and the settings. Each call of environment() asks for a new set of fakes and points
 * the raw pointers at it, so they are null before the first call and follow the newest environment
 * afterwards. Folder, log and clock outlive a delegate, so a test can reset it and launch again as
 * a later process would.
 */
#pragma once

// The application delegate driven through fakes: the fixture its tests share, with a fake
// for every service and a phone link that notes what it was told.
#include "app/app_data.h"
#include "app/app_delegate.h"
#include "app/engine/session_controller.h"
#include "app/main_window/display_settings_rows.h"
#include "app/main_window/do_not_disturb_rows.h"
#include "app/main_window/main_view.h"
#include "app/main_window/settings_view.h"
#include "app/main_window/start_view.h"
#include "app/main_window/thoughts_view.h"
#include "app/main_window/window_place.h"
#include "app/overlay/emergency_exit_screen.h"
#include "app/overlay/overlay_view.h"
#include "app/overlay/overlay_windows.h"
#include "app/overlay/shield_window.h"
#include "app/panels/backdrop_windows.h"
#include "app/panels/floating_timer.h"
#include "app/panels/quick_thought_panel.h"
#include "app/phone/phone_link.h"
#include "app/profiles/app_catalog.h"
#include "app/ui/app_strings.h"
#include "app/ui/app_text_field.h"
#include "app/ui/app_toggle.h"
#include "app/ui/appearance.h"
#include "app/ui/notice_path.h"
#include "app/ui/primary_pill_style.h"
#include "app/ui/segmented_bar.h"
#include "app/ui/theme.h"
#include "app/ui/themed_label.h"
#include "core/data_files.h"
#include "core/json_store.h"
#include "core/segment.h"
#include "platform/linux/file_instance_lock.h"
#include "platform/linux/reopen_channel.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_hot_key.h"
#include "tests/fakes/fake_instance_lock.h"
#include "tests/fakes/fake_script_runner.h"
#include "tests/fakes/fake_ticker.h"
#include "tests/fakes/fake_watchdog_agent.h"
#include "tests/fakes/fake_workspace.h"
#include "tests/support/contrast.h"
#include "tests/support/event_log.h"
#include "tests/support/fake_app_environment.h"
#include "tests/support/recording_phone_link.h"
#include "tests/support/screenshots.h"
#include "tests/support/window_picture.h"

#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace delegatetest {

// The clock's first reading and the default start of a session, so an offset given to tickAt() is
// also the session's age in seconds.
constexpr Instant kT0 = 800'000'000.0;
constexpr qint32 kSelfPid = 4242;

// Pass an earlier start for a session that is already under way: 1800 s of work started at kT0 -
// 300 has 1500 s left at launch.
inline ActiveSession makeSession(const QList<Segment> &segments, Instant startedAt = kT0)
{
    return ActiveSession(QStringLiteral("Writing"), SessionMode::pomodoro, QStringLiteral("chapter two"), startedAt,
                         segments, {}, {});
}

// An entry that opens a submenu is read by the menu's title, a plain one by its own text.
inline QStringList texts(const QList<QAction *> &actions)
{
    QStringList out;
    for (const QAction *a : actions)
        out.append(a->menu() ? a->menu()->title() : a->text());
    return out;
}

class AppDelegateTest : public ::testing::Test {
protected:
    // Builds the path without creating the folder, so a test may remove it whole and start over
    // inside `dir`.
    AppDelegateTest() : dataDir(dir.path() + QStringLiteral("/Sorvanel")) {}

    void TearDown() override
    {
        // Goes before the look is changed, so the change reaches no view of this delegate.
        delegate.reset();
        // The appearance is shared by the whole test run.
        screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
    }

    // Settings and an active session as an earlier process left them.
    void saveSettings(const AppSettings &settings) { JSONStore(dataDir, clock).save(settings, dataFile::settings()); }
    void saveSession(const ActiveSession &session)
    {
        JSONStore(dataDir, clock).save(session, dataFile::activeSession());
    }

    // A test that needs two environments must copy the pointers of the first before asking for the
    // second.
    AppEnvironment environment()
    {
        AppEnvironment env = services.make(dataDir, clock, kSelfPid);
        workspace = services.workspace;
        ticker = services.ticker;
        watchdog = services.watchdog;
        lock = services.lock;
        hotKey = services.hotKey;
        env.statusItemKind = statusKind;
        // The link belongs to whoever calls the factory; `phone` only watches it, and changes when
        // the factory runs, not when environment() returns.
        env.phoneLinkFactory = [this](JSONStore &store, std::function<void(const QString &)> log) {
            auto link = std::make_unique<testsupport::RecordingPhoneLink>(store, std::move(log));
            phone = link.get();
            return link;
        };
        return env;
    }

    // Builds the delegate without launching it, which leaves room to change a fake first. The new
    // delegate is built before the old one is released, so a relaunch begins with
    // delegate.reset().
    void make(const QStringList &extraArguments = {})
    {
        delegate =
            std::make_unique<AppDelegate>(QStringList{QStringLiteral("sorvanel")} + extraArguments, environment());
    }

    bool launch(const QStringList &extraArguments = {})
    {
        make(extraArguments);
        return delegate->applicationDidFinishLaunching();
    }

    // Needs a controller: a copy that was refused the lock has none.
    SessionController &engine() { return *delegate->controller(); }

    // The offset counts from kT0, not from the last tick, and a jump of any length is seen by one
    // tick.
    void tickAt(double offset)
    {
        clock.set(kT0 + offset);
        ticker->fire();
    }

    QString statusTitle() const { return delegate->statusItem()->title(); }

    QStringList logLines() const { return testsupport::eventLogLines(QDir(dataDir).filePath(dataFile::eventsLog())); }
    // Matches whole lines, and counts those of earlier launches on the same folder too.
    int countLog(const QString &line) const { return int(logLines().count(line)); }

    // Changes a copy of the current settings, so the others keep their values.
    void setLanguage(AppLanguage language)
    {
        AppSettings s = delegate->data()->settings();
        s.language = language;
        delegate->data()->setSettings(s);
    }

    QTemporaryDir dir;
    QString dataDir;
    FakeClock clock{kT0};
    testsupport::FakeAppEnvironment services;
    fakes::FakeWorkspace *workspace = nullptr;
    fakes::FakeTicker *ticker = nullptr;
    fakes::FakeWatchdogAgent *watchdog = nullptr;
    fakes::FakeInstanceLock *lock = nullptr;
    fakes::FakeHotKey *hotKey = nullptr;
    // Read by environment(), so it has to be set before make() or launch().
    platform::StatusItem::Kind statusKind = platform::StatusItem::Kind::strip;
    testsupport::RecordingPhoneLink *phone = nullptr;
    // Declared last and so destroyed first, while the clock and the folder it was given still
    // exist.
    std::unique_ptr<AppDelegate> delegate;
};
} // namespace delegatetest
