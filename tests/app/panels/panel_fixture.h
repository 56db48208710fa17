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
#include "tests/fakes/fake_script_runner.h"
#include "tests/fakes/fake_services.h"
#include "tests/fakes/fake_workspace.h"
#include "tests/support/screenshots.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace panels_test {

constexpr Instant kT0 = 800'000'000.0;
constexpr qint32 kSelfPid = 4242;

// A phone link whose lock state the test sets.
class SettablePhoneLink : public PhoneLink {
public:
    using PhoneLink::PhoneLink;
    void set(LockState state) { setLockState(state); }
    void sendStart(const ActiveSession &) override {}
    void sendEnd(const ActiveSession &) override {}
    void resumeListening() override {}
};

// Remembers what the panels asked of the window system.
class FakePanelWindows final : public platform::PanelWindows {
public:
    std::optional<platform::ForeignWindow> active;
    // Windows that still exist, with their pids.
    QList<platform::ForeignWindow> existing;
    QList<platform::ForeignWindow> givenBack;
    QList<quint32> activationTimes;
    int floatingMarks = 0;
    int backdropMarks = 0;
    bool compositor = false;

    std::optional<platform::ForeignWindow> activeForeignWindow() const override { return active; }
    bool giveBack(const platform::ForeignWindow &w) override
    {
        if (!existing.contains(w))
            return false;
        givenBack.append(w);
        return true;
    }
    void activate(QWidget *window, quint32 userTime) override
    {
        activationTimes.append(userTime);
        if (window)
            window->activateWindow();
    }
    void markFloating(QWidget *) override { ++floatingMarks; }
    void markBackdrop(QWidget *) override { ++backdropMarks; }
    bool keepBackground(QWidget *, const std::function<void(QPainter &)> &) override { return false; }
    bool hasCompositor() const override { return compositor; }
    void flush() override {}
};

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
            auto link = std::make_unique<SettablePhoneLink>(s, std::move(log));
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
    QStringList logLines() const
    {
        QFile f(store->path(dataFile::eventsLog()));
        QStringList lines;
        if (!f.open(QIODevice::ReadOnly))
            return lines;
        for (const QByteArray &raw : f.readAll().split('\n'))
            if (!raw.isEmpty()) {
                const QString line = QString::fromUtf8(raw);
                lines.append(line.mid(line.indexOf(QLatin1Char(' ')) + 1));
            }
        return lines;
    }

    QTemporaryDir dir;
    FakeClock clock{kT0};
    std::unique_ptr<JSONStore> store;
    std::unique_ptr<AppData> data;
    SettablePhoneLink *phone = nullptr;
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
    FakePanelWindows windows;
    // The panels' own stack: nothing of another test's panels reaches it.
    PanelStack stack;
};

} // namespace panels_test
