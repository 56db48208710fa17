/*
 * Runs a focus session from its start, or its resumption from disk, to its recorded end. The
 * ticker drives tick(), which derives the schedule status from the clock and the start time,
 * handles a change of segment and, while the segment is locked, has the enforcer act and the
 * browsers polled. Attempts and hidden applications come back through callbacks, change a copy of
 * the session and are written to disk at once, so a later launch can carry on from them. Session,
 * status and overlay are replaced through three setters that tell listeners. A running session
 * ends in finish(), which records it and undoes its effects, or in standDown(), which just lets go
 * of it.
 */
#include "app/engine/session_controller.h"

#include "app/app_data.h"
#include "app/engine/browser_result.h"
#include "core/allowed_app.h"
#include "core/browser_tab.h"
#include "core/command_line.h"
#include "core/data_files.h"
#include "core/domain_policy.h"
#include "core/friction.h"
#include "core/instant.h"
#include "core/json_support.h"
#include "core/schedule.h"
#include "core/schedule_status.h"
#include "core/segment.h"
#include "platform/script_runner.h"
#include "platform/sound_player.h"
#include "platform/ticker.h"
#include "platform/watchdog_agent.h"
#include "platform/workspace.h"

#include <QJsonObject>
#include <QPointer>
#include <algorithm>

namespace {

// Blocked reaches are not counted this long after a start or a resume...
constexpr double kStartSuppressionSeconds = 3;
// ...and this long after work begins again or the user returns to it.
constexpr double kReturnSuppressionSeconds = 2;
// A saved session whose plan ended longer ago than this is recorded without a summary.
constexpr double kSummaryGraceSeconds = 300;
// This timeout applies until a browser has answered with its tabs once in the session; from then
// on the shorter one below does. dropSession() forgets which browsers answered, so the next
// session begins with the long one again.
constexpr double kFirstReadTimeout = 90;
constexpr double kConfirmedReadTimeout = 10;
constexpr double kAttemptVolume = 0.3;
constexpr double kSegmentVolume = 0.4;

} // namespace

// The last two enforcer callbacks look up thisAppText and noAutomationText when they are called,
// so the defaults set in the body, or texts put in their place later, take effect. An empty
// function gives no text, or the bare name.
SessionController::SessionController(Services services, QObject *parent)
    : QObject(parent), data_(services.data), clock_(services.clock), workspace_(services.workspace),
      ticker_(services.ticker), sound_(services.sound), watchdog_(services.watchdog), scripts_(services.scripts),
      browsers_(services.browserBridge, services.clock, &services.workspace),
      records_(services.data, services.clock,
               services.endMarkPlaces ? *services.endMarkPlaces
                                      : EndMarks::defaultPlaces(services.data.store().directory())),
      enforcer_(services.workspace, session_, status_, overlay_, services.fileManagers,
                {[this](const QString &target) { registerAttempt(target); },
                 [this](const QStringList &bundleIDs) { rememberHidden(bundleIDs); },
                 [this](const QString &message) { log(message); },
                 [this] { return thisAppText ? thisAppText() : QString(); },
                 [this](const QString &name) { return noAutomationText ? noAutomationText(name) : name; }})
{
    // A tab that changes is heard of at once, not only at the next poll.
    browsers_.onReport = [this](BrowserKind kind, const QList<BrowserTab> &tabs) {
        // policeTabs() reads session_ without a check, so this test must come first. Reports also
        // arrive with no session or in an unlocked segment, where tabs are left alone.
        if (!session_ || !status_ || !status_->isLocked())
            return;
        const QString id = browserKind::bundleID(kind);
        if (!session_->allowedBundleIDs.contains(id) || enforcer_.automationDenied(id))
            return;
        policeTabs(tabs, kind);
    };
    thisAppText = [] { return QStringLiteral("this application"); };
    noAutomationText = [](const QString &name) { return name + QStringLiteral(" (no permission)"); };
    connect(&ticker_, &platform::Ticker::tick, this, [this] { tick(); });
    // A session whose record could not be written keeps its saved file until the record
    // is on disk; then the file goes, unless a new session has taken its place.
    connect(&data_, &AppData::unsavedFileSaved, this, [this](const QString &name) {
        if (name == dataFile::history())
            records_.historySaved(session_.has_value());
    });
}

SessionController::~SessionController() = default;

// ---------------------------------------------------------------- observable state

void SessionController::setSession(const std::optional<ActiveSession> &session)
{
    // Callers change a copy of the session and hand it in here; an equal one sends no signal.
    if (session == session_)
        return;
    session_ = session;
    emit sessionChanged();
}

void SessionController::setStatus(const std::optional<ScheduleStatus> &status)
{
    // tick() comes here with a freshly computed status, often the same as before; listeners hear
    // of real changes only.
    if (status == status_)
        return;
    status_ = status;
    emit statusChanged();
}

void SessionController::setOverlay(const OverlayState &overlay)
{
    // Compared before the assignment, as both would be equal after it. The signal is sent on a
    // change only, while the callback below runs on every call.
    const bool changed = !(overlay == overlay_);
    overlay_ = overlay;
    if (changed)
        emit overlayChanged();
    if (onOverlayChange) {
        // The callback gets a copy: what it was handed stays the same even if it leads back into
        // setOverlay() and overlay_ is replaced.
        const OverlayState stored = overlay_;
        onOverlayChange(stored);
    }
}

void SessionController::log(const QString &message)
{
    data_.log(message);
}

// ---------------------------------------------------------------- start, resume, finish

void SessionController::start(const Profile &profile, const QString &intent)
{
    QStringList allowedIDs;
    for (const AllowedApp &app : profile.allowedApps)
        allowedIDs.append(app.bundleID);
    // The plan counts from this moment: later statuses are worked out from the stored start time,
    // not by adding up ticks.
    begin(ActiveSession(profile.name, profile.mode, intent.trimmed(), now(), profile.segments(), allowedIDs,
                        profile.allowedDomains));
}

void SessionController::begin(const ActiveSession &session)
{
    // A session without a plan has nothing to run.
    if (session_ || session.segments.isEmpty())
        return;
    // The session is set and saved before anything is hidden or the watchdog installed, so a
    // process killed from here on leaves a file that resumeIfNeeded() can pick up.
    setSession(session);
    persist();
    records_.reserveEndedRecord(*session_);
    enforcer_.rememberFrontmostIfAllowed();
    watchdog_.install({});
    doNotDisturbFailureLogged_ = false;
    runDoNotDisturbCommand(true);
    // Segment 0 counts as already known, so the first tick() does not treat it as a change and
    // plays no sound for it.
    lastSegmentIndex_ = 0;
    enforcer_.suppressAttemptsFor(now(), kStartSuppressionSeconds);
    startRunning();
    // Ticks at once instead of waiting for the ticker, so the status is set and enforcement begins
    // before an allowed application is focused.
    tick();
    enforcer_.focusAllowedApp();
    log(QStringLiteral("session started mode=")
        + (session.mode == SessionMode::deep ? QStringLiteral("deep") : QStringLiteral("pomodoro"))
        + QStringLiteral(" segments=") + QString::number(session.segments.size()));
    // The tick above can already have finished a plan, so the session may be gone by now.
    if (onSessionBegan && session_)
        onSessionBegan(*session_);
}

void SessionController::persist()
{
    if (!session_)
        return;
    // Replaces the file of a session that is recorded or waits to be.
    records_.sessionSaved();
    // Tried again later by the root store, which may outlive this engine.
    data_.keepSaved(dataFile::activeSession(), [self = QPointer<SessionController>(this)] {
        // Reads session_ when it runs, not when it was queued, so a retry writes the latest
        // counters. With the engine gone or the session over it reports success, which stops a
        // late retry from writing an ended session back to disk.
        return !self || !self->session_ || self->data_.store().save(*self->session_, dataFile::activeSession());
    });
}

// Returns true only when the saved session is running again. The checks run from ended to usable:
// an end kept by an earlier process, a missing or unusable file, a record already in the history,
// a plan that has run out, and only then a real resume.
bool SessionController::resumeIfNeeded()
{
    if (session_)
        return false;
    JSONStore &store = data_.store();
    const std::optional<ActiveSession> loaded = store.load<ActiveSession>(dataFile::activeSession());
    // Asked even when no file was loaded, since records kept for earlier sessions must be taken in
    // anyway. It answers true only for the loaded session, which is why `loaded` is used below
    // without a check.
    if (records_.recordKeptRecords(loaded)) {
        // The saved session ended in an earlier process: it is cleaned up, never run again.
        unhideAll(loaded->hiddenBundleIDs);
        watchdog_.remove();
        runDoNotDisturbCommand(false);
        return false;
    }
    if (!loaded || loaded->segments.isEmpty()) {
        // A missing file needs just the clean-up below. One that cannot be read, or that holds no
        // segments, is first set aside, which has to happen before the removal because it reads
        // and copies the file.
        if (store.isUnreadable(dataFile::activeSession()) || loaded)
            setAsideUnreadableSession();
        store.remove(dataFile::activeSession());
        if (loaded)
            store.remove(dataFile::endedSessionRoom(loaded->id));
        watchdog_.remove();
        return false;
    }
    if (records_.historyHolds(loaded->id)) {
        // An earlier process recorded this session and was stopped before it had cleaned up.
        // Finish the clean-up instead of running (and later recording) the session again.
        log(QStringLiteral("session already recorded, finishing clean-up"));
        unhideAll(loaded->hiddenBundleIDs);
        records_.forget(loaded->id);
        watchdog_.remove();
        runDoNotDisturbCommand(false);
        return false;
    }

    // Set before the plan is checked, because finish() does nothing without a session.
    setSession(*loaded);
    const Instant t = now();
    if (Schedule::status(loaded->segments, loaded->startedAt, t).isFinished) {
        // With a grace of 300 seconds, a plan that ran out 200 seconds ago still shows its
        // summary, and one that ran out 400 seconds ago is recorded silently. The end recorded is
        // the planned one in both cases.
        const double sinceEnd = t - loaded->plannedEnd();
        finish(SessionOutcome::completed, std::nullopt, sinceEnd < kSummaryGraceSeconds);
        return false;
    }

    records_.reserveEndedRecord(*session_);
    watchdog_.install({});
    // With no last segment, the next tick() reports the current one as new but unannounced: a
    // locked break gets its overlay back, and no sound is played.
    lastSegmentIndex_.reset();
    enforcer_.suppressAttemptsFor(t, kStartSuppressionSeconds);
    startRunning();
    tick();
    // The clock is read again in tick(), so a plan with a moment left above may have finished
    // there.
    if (!session_)
        return false;
    log(QStringLiteral("session resumed"));
    if (onSessionBegan)
        onSessionBegan(*session_);
    return true;
}

void SessionController::startRunning()
{
    // The enforcer runs before the ticker starts, and stopRunning() goes the other way round, so
    // the ticker does not drive a stopped enforcer.
    enforcer_.start();
    ticker_.start();
    if (onSessionChange)
        onSessionChange();
}

void SessionController::stopRunning()
{
    ticker_.stop();
    enforcer_.stop();
}

void SessionController::setAsideUnreadableSession()
{
    // A session ran, but which one and what it hid cannot be known in full: the names of
    // the hidden applications are taken from what can be read, else every hidden
    // application comes back, as the session hid all that were not allowed.
    JSONStore &store = data_.store();
    // No value means the list is unknown, which differs from an empty list. A file that still
    // reads as an object with an empty list brings nothing back; one cut off in the middle brings
    // back all hidden regular applications except this one.
    std::optional<QStringList> hidden;
    if (const std::optional<QJsonValue> value = store.loadJson(dataFile::activeSession()); value && value->isObject()) {
        QStringList ids;
        if (json::readStringList(value->toObject(), QLatin1String("hiddenBundleIDs"), ids))
            hidden = ids;
    }
    // Marked so that it is kept, also when it reads as a plan with nothing in it.
    store.noteUnreadable(dataFile::activeSession());
    const QString keptAs = store.keepUnreadableCopy(dataFile::activeSession());
    if (hidden) {
        unhideAll(*hidden);
    } else {
        for (const platform::RunningApp &app : workspace_.runningApplications())
            if (app.isHidden && app.isRegular() && !enforcer_.isSelf(app))
                workspace_.unhide(app);
    }
    log(QStringLiteral("saved session could not be read, not resumed"));
    runDoNotDisturbCommand(false);
    data_.tellSessionUnreadable(keptAs.isEmpty() ? dataFile::activeSession() : keptAs);
}

void SessionController::unhideAll(const QStringList &bundleIDs)
{
    // Every end of a session comes here: a hide still waiting on the window manager would
    // take a window off the screen after it, with nothing left to give it back.
    workspace_.cancelPendingHides();
    // Each window is brought back to the front; the application the user is in takes the
    // front back after the last of them.
    const std::optional<platform::RunningApp> front = workspace_.frontmostApplication();
    QSet<qint32> broughtBack;
    for (const QString &id : bundleIDs)
        for (const platform::RunningApp &app : workspace_.runningApplications(id)) {
            workspace_.unhide(app);
            // `app` is a snapshot from the listing, so isHidden still tells the state before the
            // unhide above. Applications that were visible anyway do not count as brought back.
            if (app.isHidden)
                broughtBack.insert(app.pid);
        }
    // Nothing is activated when no window came back, or when the front application was itself
    // among those brought back.
    if (front && !broughtBack.isEmpty() && !broughtBack.contains(front->pid))
        workspace_.activate(*front);
}

void SessionController::finish(SessionOutcome outcome, const std::optional<QString> &reason, bool showSummary)
{
    if (!session_)
        return;
    // A copy, because dropSession() clears session_ while the record, the clean-up and the
    // callback still need its data.
    const ActiveSession session = *session_;
    stopRunning();
    if (onSessionEnded)
        onSessionEnded(session);

    const Instant t = now();
    // A completed session never ends later than its plan: if the plan ran out at 10:00 and the
    // computer woke at 11:00, the record says 10:00. Completed early at 9:50, it says 9:50. An
    // aborted session ends now.
    const Instant endedAt = outcome == SessionOutcome::aborted ? t : std::min(t, session.plannedEnd());
    const SessionRecord record(session, endedAt, outcome, reason);
    // Recorded before the clean-up: if the process stops in between, the next launch finds the
    // record and finishes cleaning up instead of running the session again.
    records_.recordEnd(record);
    unhideAll(session.hiddenBundleIDs);
    watchdog_.remove();
    runDoNotDisturbCommand(false);

    dropSession();

    setOverlay(showSummary ? OverlayState::finished(record) : OverlayState::none());
    if (showSummary)
        sound_.play(platform::EventSound::segment, kSegmentVolume);
    log(QStringLiteral("session ended outcome=") + sessionOutcome::rawValue(outcome) + QStringLiteral(" attempts=")
        + QString::number(record.attempts) + QStringLiteral(" returns=") + QString::number(record.returns));
    if (onSessionChange)
        onSessionChange();
    // The ticker is stopped, so this last call lets the listener see that the session is gone.
    if (onTick)
        onTick();
}

void SessionController::dropSession()
{
    setSession(std::nullopt);
    setStatus(std::nullopt);
    lastSegmentIndex_.reset();
    // A read still under way must not keep the next session from polling that browser.
    browsersInFlight_.clear();
    browsersConfirmed_.clear();
    enforcer_.reset();
}

// Unlike finish(), this writes no record and leaves the saved file, the hidden applications, the
// watchdog and Do Not Disturb as they are, since the other copy carries the session on.
void SessionController::standDown()
{
    if (!session_)
        return;
    stopRunning();
    dropSession();
    setOverlay(OverlayState::none());
    log(QStringLiteral("session left to the other copy"));
    if (onSessionChange)
        onSessionChange();
    if (onTick)
        onTick();
}

void SessionController::runDoNotDisturbCommand(bool on)
{
    const AppSettings &settings = data_.settings();
    if (!settings.useFocusShortcuts)
        return;
    // The user's own command line, taken apart here and started without a shell, so what it
    // says is exactly one program and its arguments.
    const std::optional<QStringList> words =
        commandLine::split(on ? settings.focusOnShortcut : settings.focusOffShortcut);
    // No value stands for a quote left open, an empty list for a line without words; neither names
    // a program to start.
    if (!words || words->isEmpty()) {
        doNotDisturbFailed(on, words ? QStringLiteral("empty command") : QStringLiteral("unclosed quote"));
        return;
    }
    scripts_.runProgram(words->first(), words->mid(1), doNotDisturbTimeoutSeconds, this,
                        [this, on](const platform::ScriptResult &result) {
                            if (result.succeeded())
                                return;
                            // A code of -1 counts as a failed start only when an error text comes
                            // with it; otherwise it is logged as an exit code like any other.
                            doNotDisturbFailed(on, result.timedOut ? QStringLiteral("timed out")
                                                   : result.code == -1 && !result.error.isEmpty()
                                                       ? QStringLiteral("could not start")
                                                       : QStringLiteral("exit code ") + QString::number(result.code));
                        });
}

void SessionController::doNotDisturbFailed(bool on, const QString &why)
{
    // Neither the command nor its output is logged: the line is the user's own.
    if (std::exchange(doNotDisturbFailureLogged_, true))
        return;
    log(QStringLiteral("do not disturb command failed (") + (on ? QStringLiteral("start") : QStringLiteral("end"))
        + QStringLiteral("): ") + why);
}

// ---------------------------------------------------------------- tick and segments

void SessionController::tick()
{
    if (!session_)
        return;
    // A copy, as the calls below can replace or clear session_ while its plan is still being read.
    const ActiveSession session = *session_;
    const ScheduleStatus current = Schedule::status(session.segments, session.startedAt, now());
    setStatus(current);
    if (current.isFinished) {
        finish(SessionOutcome::completed, std::nullopt, true);
        return;
    }
    // Only the last and the current segment are compared. If the computer slept from segment 0
    // into segment 3, there is one change, from 0 to 3, and those between are not announced.
    if (!lastSegmentIndex_ || *lastSegmentIndex_ != current.segmentIndex) {
        segmentChanged(lastSegmentIndex_, current.segmentIndex, session);
        lastSegmentIndex_ = current.segmentIndex;
    }
    if (current.isLocked()) {
        enforcer_.enforce();
        // Counts locked ticks only, so unlocked breaks do not shift the rhythm: browsers are
        // polled on every second one.
        ++tickCount_;
        if (tickCount_ % 2 == 0)
            pollBrowsers();
    }
    if (onTick)
        onTick();
}

void SessionController::segmentChanged(std::optional<qint64> from, qint64 to, const ActiveSession &session)
{
    if (to < 0 || to >= session.segments.size())
        return;
    const SegmentKind kind = session.segments[to].kind;
    log(QStringLiteral("segment ") + QString::number(to) + QLatin1Char(' ') + segmentKind::rawValue(kind));

    // False after a resume, when there is no previous segment; the change then passes without a
    // sound.
    const bool announced = from.has_value() && *from >= 0 && *from < session.segments.size();
    const bool afterFreeBreak = announced && !segmentKind::isLocked(session.segments[*from].kind);
    // An open emergency exit stays up through a change of segment, so the user does not lose the
    // wait already served.
    const bool exitShown = overlay_.kind == OverlayState::Kind::emergencyExit;

    switch (kind) {
    case SegmentKind::work:
        if (!announced)
            return;
        sound_.play(platform::EventSound::segment, kSegmentVolume);
        enforcer_.suppressAttemptsFor(now(), kReturnSuppressionSeconds);
        if (exitShown)
            return;
        // After an unlocked break the user may be anywhere, so an overlay calls them back, and no
        // attempt is counted while it shows. After a locked segment work simply goes on in an
        // allowed application.
        if (afterFreeBreak) {
            setOverlay(OverlayState::backToWork());
        } else {
            setOverlay(OverlayState::none());
            enforcer_.focusAllowedApp();
        }
        return;
    case SegmentKind::shortBreak:
    case SegmentKind::longBreak:
        if (announced)
            sound_.play(platform::EventSound::segment, kSegmentVolume);
        if (!exitShown)
            setOverlay(OverlayState::none());
        return;
    case SegmentKind::lockedBreak:
        if (announced)
            sound_.play(platform::EventSound::segment, kSegmentVolume);
        if (!exitShown)
            setOverlay(OverlayState::lockedBreak());
        return;
    }
}

// ---------------------------------------------------------------- applications

void SessionController::rememberHidden(const QStringList &bundleIDs)
{
    if (!session_ || bundleIDs.isEmpty())
        return;
    const QSet<QString> known(session_->hiddenBundleIDs.cbegin(), session_->hiddenBundleIDs.cend());
    QStringList added;
    for (const QString &id : bundleIDs)
        if (!known.contains(id) && !added.contains(id))
            added.append(id);
    // Stops here when nothing is new, which saves a disk write. With `a` known and `a, b, b`
    // given, only one `b` is added.
    if (added.isEmpty())
        return;
    ActiveSession changed = *session_;
    changed.hiddenBundleIDs.append(added);
    setSession(changed);
    // Saved at once: after a kill, this list is how the next launch knows what to bring back.
    persist();
}

void SessionController::registerAttempt(const QString &target)
{
    const Instant t = now();
    // Any overlay blocks counting, so several blocked pages found in one go count as one attempt:
    // the first puts up the warning and the rest stop here.
    if (!session_ || !overlay_.isNone() || enforcer_.attemptsSuppressedAt(t))
        return;
    ActiveSession changed = *session_;
    changed.attempts += 1;
    setSession(changed);

    // On disk before the shields show: an attempt the user was warned of is never lost to
    // a kill during the warning.
    persist();
    const double pause = Friction::warningPauseSeconds(changed.attempts);
    setOverlay(OverlayState::warning({target, changed.attempts, t, t + pause}));
    sound_.play(platform::EventSound::attempt, kAttemptVolume);
    log(QStringLiteral("attempt ") + QString::number(changed.attempts) + QStringLiteral(" target=") + target
        + QStringLiteral(" pause=") + QString::number(qint64(pause)));
}

// ---------------------------------------------------------------- return and exit

void SessionController::returnToWork()
{
    // Only leaving a warning counts as a return. Coming back from a break or from a cancelled exit
    // passes through here without raising the number.
    if (overlay_.kind == OverlayState::Kind::warning && session_) {
        ActiveSession changed = *session_;
        changed.returns += 1;
        setSession(changed);
        persist();
        log(QStringLiteral("returned ") + QString::number(changed.returns));
    }
    // Suppression begins before the overlay goes, since the overlay is what has held back counting
    // until now; the other order would leave a gap between the two.
    enforcer_.suppressAttemptsFor(now(), kReturnSuppressionSeconds);
    setOverlay(OverlayState::none());
    if (session_)
        enforcer_.focusAllowedApp();
}

void SessionController::beginEmergencyExit()
{
    if (!session_)
        return;
    const Instant t = now();
    // With all the work done there is nothing to abort, so the session ends as completed, without
    // a wait or a reason.
    if (session_->isAllWorkDone(t)) {
        finish(SessionOutcome::completed, std::nullopt, true);
        return;
    }
    log(QStringLiteral("emergency exit opened"));
    // The overlay carries the time at which the wait is over. Opening the exit again sets a new
    // one, so waits do not add up.
    setOverlay(OverlayState::emergencyExit(t + session_->exitWaitSeconds()));
}

void SessionController::cancelEmergencyExit()
{
    log(QStringLiteral("emergency exit cancelled"));
    // In a locked break the break's overlay comes back, as the exit had replaced it. No
    // application is focused, because work has not resumed.
    if (status_ && status_->kind == SegmentKind::lockedBreak) {
        setOverlay(OverlayState::lockedBreak());
        return;
    }
    returnToWork();
}

void SessionController::confirmEmergencyExit(const QString &reason)
{
    // The exit must still be on screen, and both the reason and the time waited must pass. A
    // refusal changes nothing, so the user can try again.
    if (overlay_.kind == OverlayState::Kind::emergencyExit
        && Friction::canConfirmExit(reason, overlay_.waitUntil, now())) {
        finish(SessionOutcome::aborted, reason.trimmed(), false);
        return;
    }
    log(QStringLiteral("exit refused"));
}

// ---------------------------------------------------------------- browsers

void SessionController::pollBrowsers()
{
    if (!session_)
        return;
    for (BrowserKind kind : browserKind::allCases()) {
        const QString id = browserKind::bundleID(kind);
        // At most one read per browser is under way in a session, so a slow one does not pile up
        // requests. Browsers that are not running are left out.
        if (!session_->allowedBundleIDs.contains(id) || enforcer_.automationDenied(id)
            || browsersInFlight_.contains(kind) || workspace_.runningApplications(id).isEmpty())
            continue;
        // Marked before the request: were a result delivered straight away, marking afterwards
        // would leave the browser in the set and it would not be polled again.
        browsersInFlight_.insert(kind);
        const double timeout = browsersConfirmed_.contains(kind) ? kConfirmedReadTimeout : kFirstReadTimeout;
        browsers_.fetchTabs(kind, timeout, this,
                            [this, kind](const BrowserResult &result) { handleBrowserResult(result, kind); });
    }
}

void SessionController::handleBrowserResult(const BrowserResult &result, BrowserKind browser)
{
    // Cleared before any return, so a late, denied or missing answer also frees the browser for
    // the next poll.
    browsersInFlight_.remove(browser);
    // The session may have ended or moved into an unlocked break while the read was under way; its
    // tabs are then ignored.
    if (!session_ || !status_ || !status_->isLocked())
        return;
    const QString id = browserKind::bundleID(browser);
    const QString name = browserKind::displayName(browser);
    switch (result.kind) {
    case BrowserResult::Kind::denied:
        // Once noted, the denial ends polling and tab reports for this browser, and enforcement
        // runs right away instead of at the next tick.
        enforcer_.denyAutomation(id);
        log(QStringLiteral("automation denied for ") + name);
        enforcer_.enforce();
        return;
    case BrowserResult::Kind::noAnswer: return;
    case BrowserResult::Kind::tabs: break;
    }

    // Only a list of tabs confirms a browser. After no answer, the next poll uses the long timeout
    // again.
    browsersConfirmed_.insert(browser);
    policeTabs(result.tabs, browser);
}

void SessionController::policeTabs(const QList<BrowserTab> &tabs, BrowserKind browser)
{
    const QString id = browserKind::bundleID(browser);
    const QString name = browserKind::displayName(browser);
    const std::optional<platform::RunningApp> front = workspace_.frontmostApplication();
    const QString frontID = front ? front->bundleID : QString();
    // Copied because registerAttempt() in the loop replaces session_ while the remaining tabs
    // still need the list.
    const QStringList allowedDomains = session_->allowedDomains;
    for (const BrowserTab &tab : tabs) {
        if (DomainPolicy::isAllowed(tab.url, allowedDomains))
            continue;
        const QString site = DomainPolicy::displayName(tab.url);
        log(QStringLiteral("blocked site in ") + name + QStringLiteral(": ") + site);
        // A blocked page in a window behind the browser's front one is blanked unseen.
        if (frontID == id && tab.front)
            registerAttempt(site);
        // Blanking does not depend on counting: a blocked page found a second after the start is
        // blanked, though no attempt is registered.
        browsers_.blankTab(browser, tab.windowID, tab.url);
    }
}
