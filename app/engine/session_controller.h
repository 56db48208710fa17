#pragma once

#include "app/engine/app_enforcer.h"
#include "app/engine/browser_monitor.h"
#include "app/engine/browser_result.h"
#include "app/engine/end_marks.h"
#include "app/engine/record_keeper.h"
#include "core/active_session.h"
#include "core/app_policy.h"
#include "core/browser_kind.h"
#include "core/browser_tab.h"
#include "core/clock.h"
#include "core/overlay_state.h"
#include "core/profile.h"
#include "core/schedule_status.h"
#include "core/session_record.h"
#include "platform/running_app.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class AppData;

namespace platform {
class Workspace;
class Ticker;
class SoundPlayer;
class WatchdogAgent;
class ScriptRunner;
class ProcessLauncher;
class BrowserBridge;
} // namespace platform

// The session engine: owns the running session, follows its plan second by second, keeps
// everything but the allowed applications and sites out of the way during locked segments,
// and tells the rest of the program which shield to show.
//
// It reaches the desktop only through the services it is given; it never sleeps and never
// reads the time except through `clock`. Main thread only.
class SessionController : public QObject {
    Q_OBJECT
public:
    struct Services {
        AppData &data;
        const Clock &clock;
        platform::Workspace &workspace;
        platform::Ticker &ticker;
        platform::SoundPlayer &sound;
        platform::WatchdogAgent &watchdog;
        platform::ScriptRunner &scripts;
        platform::ProcessLauncher &launcher;
        // Ordered file managers to fall back on when no allowed application can be focused.
        QStringList fileManagers = AppPolicy::fileManagers(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
        // Where a session's end is noted when the data folder cannot take it; none given,
        // the runtime and state folders' places for the data folder.
        std::optional<QList<EndMarks::Place>> endMarkPlaces;
        // Where the browser extensions connect; without one no browser's tabs are read.
        platform::BrowserBridge *browserBridge = nullptr;
    };

    // The program's own desktop-file ID; always allowed.
    static QString selfBundleID() { return AppEnforcer::selfBundleID(); }
    // How long the user's Do Not Disturb command may run before it is stopped.
    static constexpr double doNotDisturbTimeoutSeconds = 10;

    explicit SessionController(Services services, QObject *parent = nullptr);
    // The workspace the session acts through, for views that say how much of it it reaches.
    platform::Workspace &workspace() const { return workspace_; }
    ~SessionController() override;

    const std::optional<ActiveSession> &session() const { return session_; }
    const std::optional<ScheduleStatus> &status() const { return status_; }
    const OverlayState &overlay() const { return overlay_; }
    // Observers hear only of a change; `onOverlayChange` runs on every assignment.
    void setOverlay(const OverlayState &overlay);
    bool isActive() const { return session_.has_value(); }
    // The program's script runner, which the profile editor's browser check also uses.
    platform::ScriptRunner &scripts() const { return scripts_; }
    // The browser monitor, which the profile editor's browser check also uses.
    BrowserMonitor &browsers() { return browsers_; }

    std::function<void(const OverlayState &)> onOverlayChange;
    std::function<void()> onSessionChange;
    std::function<void()> onTick;
    std::function<void(const ActiveSession &)> onSessionBegan;
    std::function<void(const ActiveSession &)> onSessionEnded;

    // Texts for warning targets, taken at each use so they follow the current language.
    std::function<QString()> thisAppText;
    std::function<QString(const QString &name)> noAutomationText;

    // Starts a session from the profile with the goal; ignored while one runs.
    void start(const Profile &profile, const QString &intent);
    void begin(const ActiveSession &session);
    // Picks up a session saved by an earlier process; true when it runs again.
    bool resumeIfNeeded();
    // Another copy of the program now runs on this data folder and has picked up the saved
    // session: this engine lets go of it without ending or recording it, and leaves its saved
    // file, the watchdog entry, the hidden windows and Do Not Disturb to that copy.
    void standDown();

    void returnToWork();
    void beginEmergencyExit();
    void cancelEmergencyExit();
    void confirmEmergencyExit(const QString &reason);

signals:
    void sessionChanged();
    void statusChanged();
    void overlayChanged();

private:
    // Session life cycle.
    void setSession(const std::optional<ActiveSession> &session);
    void setStatus(const std::optional<ScheduleStatus> &status);
    void persist();
    void startRunning();
    void stopRunning();
    void finish(SessionOutcome outcome, const std::optional<QString> &reason, bool showSummary);
    // Forgets the session and what its enforcement kept track of.
    void dropSession();
    void runDoNotDisturbCommand(bool on);
    void doNotDisturbFailed(bool on, const QString &why);
    void unhideAll(const QStringList &bundleIDs);
    // An unreadable saved session is kept aside, told of, and what it hid comes back.
    void setAsideUnreadableSession();

    // The beat and the plan.
    void tick();
    void segmentChanged(std::optional<qint64> from, qint64 to, const ActiveSession &session);

    // Applications hidden for the running session, kept with it for its end.
    void rememberHidden(const QStringList &bundleIDs);
    // The user reached for `target`: counted, unless just now, and warned of.
    void registerAttempt(const QString &target);

    // Browsers.
    void pollBrowsers();
    void handleBrowserResult(const BrowserResult &result, BrowserKind browser);
    // Blanks the blocked tabs of a listing; an attempt only for the front window of the
    // browser in front.
    void policeTabs(const QList<BrowserTab> &tabs, BrowserKind browser);

    void log(const QString &message);
    Instant now() const { return clock_.now(); }

    AppData &data_;
    const Clock &clock_;
    platform::Workspace &workspace_;
    platform::Ticker &ticker_;
    platform::SoundPlayer &sound_;
    platform::WatchdogAgent &watchdog_;
    platform::ScriptRunner &scripts_;
    BrowserMonitor browsers_;
    RecordKeeper records_;
    // A failing Do Not Disturb command is written to the log once a session, not at every run.
    bool doNotDisturbFailureLogged_ = false;

    std::optional<ActiveSession> session_;
    std::optional<ScheduleStatus> status_;
    OverlayState overlay_;

    std::optional<qint64> lastSegmentIndex_;
    QSet<BrowserKind> browsersInFlight_;
    QSet<BrowserKind> browsersConfirmed_;
    // Last: it reads the session, its status and the shield above.
    AppEnforcer enforcer_;
    qint64 tickCount_ = 0;
};
