#pragma once

// A session engine wired to fakes: a hand-moved clock, a hand-fired beat, an in-memory
// desktop and a data folder in a temporary directory.

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "core/data_files.h"
#include "core/json_store.h"
#include "tests/fakes/fake_browser_bridge.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_motion_setting.h"
#include "tests/fakes/fake_process_launcher.h"
#include "tests/fakes/fake_script_runner.h"
#include "tests/fakes/fake_sound_player.h"
#include "tests/fakes/fake_ticker.h"
#include "tests/fakes/fake_watchdog_agent.h"
#include "tests/fakes/fake_workspace.h"
#include "tests/support/event_log.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace engine_test {

using platform::RunningApp;
using Req = fakes::FakeWorkspace::RequestKind;

constexpr qint32 kSelfPid = 4242;
constexpr Instant kT0 = 800'000'000.0;
constexpr double kMin = 60;
// The applications the engine tests allow and block.
inline const QString kEditor = QStringLiteral("org.gnome.TextEditor");
inline const QString kMail = QStringLiteral("org.gnome.Evolution");

inline RunningApp makeApp(qint32 pid, const QString &id, const QString &name = QString(),
                          platform::ActivationPolicy policy = platform::ActivationPolicy::regular)
{
    RunningApp app;
    app.pid = pid;
    app.bundleID = id;
    app.name = name;
    app.activationPolicy = policy;
    return app;
}

inline Profile makeProfile(SessionMode mode, const QStringList &allowedIDs, const QStringList &domains = {})
{
    Profile p(QStringLiteral("Writing"), mode);
    for (const QString &id : allowedIDs)
        p.allowedApps.append({id, id});
    p.allowedDomains = domains;
    return p;
}

class EngineTest : public ::testing::Test {
protected:
    EngineTest()
    {
        store = std::make_unique<JSONStore>(dir.path(), clock);
        data = std::make_unique<AppData>(*store, clock);
        workspace.setCurrentProcessID(kSelfPid);
        workspace.addApp(makeApp(kSelfPid, SessionController::selfBundleID(), QStringLiteral("Quenlow")));
        makeEngine();
    }

    void makeEngine()
    {
        engine.reset();
        engine = std::make_unique<SessionController>(SessionController::Services{
            *data, clock, workspace, ticker, sound, watchdog, scripts, launcher, fileManagers, endMarkPlaces, bridge});
        engine->thisAppText = [] { return QStringLiteral("THIS APP"); };
        engine->noAutomationText = [](const QString &name) { return name + QStringLiteral(" [no control]"); };
        engine->onOverlayChange = [this](const OverlayState &s) { overlayCalls.append(s); };
        engine->onSessionBegan = [this](const ActiveSession &s) { began.append(s); };
        engine->onSessionEnded = [this](const ActiveSession &s) { ended.append(s); };
        engine->onSessionChange = [this] { calls.append(QStringLiteral("change")); };
        engine->onTick = [this] { calls.append(QStringLiteral("tick")); };
    }

    // Moves the clock to `offset` seconds after kT0 and lets the beat fire once.
    void tickAt(double offset)
    {
        clock.set(kT0 + offset);
        ticker.fire();
    }

    // Fires the beat once a second from the current time up to `offset` (inclusive).
    void runTo(double offset)
    {
        while (clock.now() + 1 <= kT0 + offset) {
            clock.advance(1);
            ticker.fire();
        }
    }

    void startAt0(const Profile &profile, const QString &intent = QStringLiteral("draft"))
    {
        clock.set(kT0);
        engine->start(profile, intent);
    }

    // Every log message, without its time stamp.
    QStringList logLines() const { return testsupport::eventLogLines(store->path(dataFile::eventsLog())); }
    int countLog(const QString &line) const { return int(logLines().count(line)); }
    int countLogStarting(const QString &prefix) const
    {
        int n = 0;
        for (const QString &l : logLines())
            n += l.startsWith(prefix) ? 1 : 0;
        return n;
    }

    std::optional<ActiveSession> savedSession() const { return store->load<ActiveSession>(dataFile::activeSession()); }
    bool sessionFileExists() const { return QFile::exists(store->path(dataFile::activeSession())); }

    QList<fakes::FakeWorkspace::Request> requestsFor(Req kind, qint32 pid) const
    {
        QList<fakes::FakeWorkspace::Request> out;
        for (const auto &r : workspace.requests(kind))
            if (r.pid == pid)
                out.append(r);
        return out;
    }

    OverlayState::Kind overlayKind() const { return engine->overlay().kind; }

    QTemporaryDir dir;
    FakeClock clock{kT0};
    std::unique_ptr<JSONStore> store;
    std::unique_ptr<AppData> data;
    fakes::FakeWorkspace workspace;
    fakes::FakeTicker ticker;
    fakes::FakeSoundPlayer sound;
    fakes::FakeWatchdogAgent watchdog;
    fakes::FakeScriptRunner scripts;
    fakes::FakeProcessLauncher launcher;
    // The desktop's reduce-motion setting as the views see it: off unless a test says so.
    fakes::FakeMotionSetting motion;
    QStringList fileManagers{QStringLiteral("thunar"), QStringLiteral("org.gnome.Nautilus")};
    // Where the engine notes a session's end outside the data folder: a lasting place and one
    // a restart empties, both apart from the data folder.
    QTemporaryDir marksDir;
    QList<EndMarks::Place> endMarkPlaces{{marksDir.filePath(QStringLiteral("state")), true},
                                         {marksDir.filePath(QStringLiteral("runtime")), false}};
    fakes::FakeBrowserBridge browserBridge;
    // The link the engine hears browsers on; a test may put a real one in and make the engine again.
    platform::BrowserBridge *bridge = &browserBridge;
    std::unique_ptr<SessionController> engine;

    QList<OverlayState> overlayCalls;
    QList<ActiveSession> began;
    QList<ActiveSession> ended;
    QStringList calls;
};

} // namespace engine_test
