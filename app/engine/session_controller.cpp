#include "app/engine/session_controller.h"

#include "app/app_data.h"
#include "core/command_line.h"
#include "core/data_files.h"
#include "core/domain_policy.h"
#include "core/friction.h"
#include "core/instant.h"
#include "core/json_support.h"
#include "platform/script_runner.h"
#include "platform/sound_player.h"
#include "platform/ticker.h"
#include "platform/watchdog_agent.h"
#include "platform/workspace.h"

#include <QFileInfo>
#include <QJsonArray>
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
// Quit requests repeated after the first one, before an application is just kept hidden.
constexpr int kTerminateRepeats = 5;
// While fewer repeats than this have gone out, an application being asked to quit stays
// visible, so it can close its windows the ordinary way.
constexpr int kRepeatsBeforeHiding = 2;
constexpr double kFirstReadTimeout = 90;
constexpr double kConfirmedReadTimeout = 10;
constexpr double kAttemptVolume = 0.3;
constexpr double kSegmentVolume = 0.4;
// How much of a reason typed while the disk is full its session's room keeps whole, counted
// as the user typed it (UTF-8). A reason has no other place in the data folder then, so the
// room holds pages of it; a longer one is written whole where the disk has space for it.
constexpr qint64 kReasonKeptBytes = 64 * 1024;
// What one typed byte may take in the record: a control character is written as \u00XX.
constexpr qint64 kWorstEscapedBytes = 6;
// Room beyond the sample record and its reason: the mark below, and the numbers of the
// real end, which may take more digits than the sample's.
constexpr qint64 kEndedRecordSlackBytes = 256;
// Marks a record in its room whose reason had to be cut to fit there; the record itself
// does not read it.
constexpr char kReasonCutMark[] = "\"exitReasonCut\":true,";

QString idOrUnknown(const platform::RunningApp &app)
{
    return app.hasBundleID() ? app.bundleID : QStringLiteral("unknown");
}

} // namespace

SessionController::SessionController(Services services, QObject *parent)
    : QObject(parent), data_(services.data), clock_(services.clock), workspace_(services.workspace),
      ticker_(services.ticker), sound_(services.sound), watchdog_(services.watchdog),
      scripts_(services.scripts), browsers_(services.browserBridge, services.clock, &services.workspace),
      endMarks_(services.endMarkPlaces ? *services.endMarkPlaces : EndMarks::defaultPlaces(services.data.store().directory()),
                services.clock),
      fileManagers_(services.fileManagers)
{
    // A tab that changes is heard of at once, not only at the next poll.
    browsers_.onReport = [this](BrowserKind kind, const QList<BrowserTab> &tabs) {
        if (!session_ || !status_ || !status_->isLocked())
            return;
        const QString id = browserKind::bundleID(kind);
        if (!session_->allowedBundleIDs.contains(id) || deniedBrowsers_.contains(id))
            return;
        policeTabs(tabs, kind);
    };
    thisAppText = [] { return QStringLiteral("this application"); };
    noAutomationText = [](const QString &name) { return name + QStringLiteral(" (no permission)"); };
    connect(&ticker_, &platform::Ticker::tick, this, [this] { tick(); });
    // A session whose record could not be written keeps its saved file until the record
    // is on disk; then the file goes, unless a new session has taken its place.
    connect(&data_, &AppData::unsavedFileSaved, this, [this](const QString &name) {
        if (name != dataFile::history())
            return;
        if (!keptRecords_.isEmpty())
            keptRecordsSaved();
        if (!recordPending_ || session_)
            return;
        recordPending_ = false;
        data_.store().remove(dataFile::activeSession());
        log(QStringLiteral("session recorded, removed active-session.json"));
    });
}

SessionController::~SessionController()
{
    for (const QMetaObject::Connection &c : observers_)
        disconnect(c);
}

// ---------------------------------------------------------------- observable state

void SessionController::setSession(const std::optional<ActiveSession> &session)
{
    if (session == session_)
        return;
    session_ = session;
    emit sessionChanged();
}

void SessionController::setStatus(const std::optional<ScheduleStatus> &status)
{
    if (status == status_)
        return;
    status_ = status;
    emit statusChanged();
}

void SessionController::setOverlay(const OverlayState &overlay)
{
    const bool changed = !(overlay == overlay_);
    overlay_ = overlay;
    if (changed)
        emit overlayChanged();
    if (onOverlayChange) {
        const OverlayState stored = overlay_;
        onOverlayChange(stored);
    }
}

void SessionController::log(const QString &message) { data_.log(message); }

// ---------------------------------------------------------------- start, resume, finish

void SessionController::start(const Profile &profile, const QString &intent)
{
    QStringList allowedIDs;
    for (const AllowedApp &app : profile.allowedApps)
        allowedIDs.append(app.bundleID);
    begin(ActiveSession(profile.name, profile.mode, intent.trimmed(), now(), profile.segments(), allowedIDs,
                        profile.allowedDomains));
}

void SessionController::begin(const ActiveSession &session)
{
    // A session without a plan has nothing to run.
    if (session_ || session.segments.isEmpty())
        return;
    setSession(session);
    persist();
    reserveEndedRecord();
    rememberFrontmostIfAllowed();
    watchdog_.install({});
    doNotDisturbFailureLogged_ = false;
    runDoNotDisturbCommand(true);
    lastSegmentIndex_ = 0;
    suppressAttemptsFor(now(), kStartSuppressionSeconds);
    startRunning();
    tick();
    focusAllowedApp();
    log(QStringLiteral("session started mode=")
        + (session.mode == SessionMode::deep ? QStringLiteral("deep") : QStringLiteral("pomodoro"))
        + QStringLiteral(" segments=") + QString::number(session.segments.size()));
    if (onSessionBegan && session_)
        onSessionBegan(*session_);
}

void SessionController::persist()
{
    if (!session_)
        return;
    // Replaces the file of a session that is recorded or waits to be.
    recordPending_ = false;
    // Tried again later by the root store, which may outlive this engine.
    data_.keepSaved(dataFile::activeSession(), [self = QPointer<SessionController>(this)] {
        return !self || !self->session_ || self->data_.store().save(*self->session_, dataFile::activeSession());
    });
}

bool SessionController::resumeIfNeeded()
{
    if (session_)
        return false;
    JSONStore &store = data_.store();
    const std::optional<ActiveSession> loaded = store.load<ActiveSession>(dataFile::activeSession());
    if (recordKeptRecords(loaded))
        return false;
    if (!loaded || loaded->segments.isEmpty()) {
        if (store.isUnreadable(dataFile::activeSession()) || loaded)
            setAsideUnreadableSession();
        store.remove(dataFile::activeSession());
        if (loaded)
            store.remove(dataFile::endedSessionRoom(loaded->id));
        watchdog_.remove();
        return false;
    }
    if (historyHolds(loaded->id)) {
        // An earlier process recorded this session and was stopped before it had cleaned up.
        // Finish the clean-up instead of running (and later recording) the session again.
        log(QStringLiteral("session already recorded, finishing clean-up"));
        unhideAll(loaded->hiddenBundleIDs);
        store.remove(dataFile::activeSession());
        store.remove(dataFile::endedSessionRoom(loaded->id));
        endMarks_.remove(loaded->id);
        watchdog_.remove();
        runDoNotDisturbCommand(false);
        return false;
    }

    setSession(*loaded);
    const Instant t = now();
    if (Schedule::status(loaded->segments, loaded->startedAt, t).isFinished) {
        const double sinceEnd = t - loaded->plannedEnd();
        finish(SessionOutcome::completed, std::nullopt, sinceEnd < kSummaryGraceSeconds);
        return false;
    }

    reserveEndedRecord();
    watchdog_.install({});
    lastSegmentIndex_.reset();
    suppressAttemptsFor(t, kStartSuppressionSeconds);
    startRunning();
    tick();
    if (!session_)
        return false;
    log(QStringLiteral("session resumed"));
    if (onSessionBegan)
        onSessionBegan(*session_);
    return true;
}

void SessionController::startRunning()
{
    for (const QMetaObject::Connection &c : observers_)
        disconnect(c);
    observers_ = {
        connect(&workspace_, &platform::Workspace::applicationActivated, this,
                [this](const platform::RunningApp &app) { appActivated(app); }),
        connect(&workspace_, &platform::Workspace::applicationLaunched, this,
                [this](const platform::RunningApp &app) { appLaunched(app); }),
        connect(&workspace_, &platform::Workspace::applicationShown, this,
                [this](const platform::RunningApp &app) { appShown(app); }),
        connect(&workspace_, &platform::Workspace::applicationRequested, this,
                [this](const platform::RunningApp &app) { appRequested(app); }),
        connect(&workspace_, &platform::Workspace::applicationWithdrawn, this,
                [this](const platform::RunningApp &app) {
                    log(QStringLiteral("unmapped ") + idOrUnknown(app)
                        + QStringLiteral(": the window manager would not minimise it"));
                }),
    };
    ticker_.start();
    if (onSessionChange)
        onSessionChange();
}

void SessionController::stopRunning()
{
    ticker_.stop();
    for (const QMetaObject::Connection &c : observers_)
        disconnect(c);
    observers_.clear();
}

bool SessionController::historyHolds(const QUuid &id) const
{
    for (const SessionRecord &r : data_.history())
        if (r.id == id)
            return true;
    return false;
}

void SessionController::reserveEndedRecord()
{
    if (!session_)
        return;
    const std::optional<QByteArray> sample = encodeJson(
        QList<SessionRecord>{SessionRecord(*session_, session_->plannedEnd(), SessionOutcome::aborted, QString())});
    // Room for the reason as typed, whatever it holds: line breaks and quotes take two bytes
    // in the record, other control characters six.
    const qint64 size = sample ? sample->size() + kReasonKeptBytes * kWorstEscapedBytes + kEndedRecordSlackBytes : 0;
    if (!sample || !data_.store().reserve(dataFile::endedSessionRoom(session_->id), "[]", size))
        log(QStringLiteral("could not set room aside for the session's record"));
}

bool SessionController::keepRecord(const SessionRecord &record)
{
    bool cut = false;
    QList<SessionRecord> records{record};
    const auto encode = [&](qint64 room) -> std::optional<QByteArray> {
        for (;;) {
            std::optional<QByteArray> bytes = encodeJson(records);
            if (bytes && cut && bytes->startsWith("[{"))
                bytes->insert(2, kReasonCutMark);
            if (!bytes || bytes->size() <= room)
                return bytes;
            cut = true;
            // The reason is cut to the room; the whole one stays in memory and goes to the
            // history once it can be saved.
            std::optional<QString> &reason = records.last().exitReason;
            if (!reason || reason->isEmpty())
                return std::nullopt;
            const qint64 fits = reason->toUtf8().size() - (bytes->size() - room);
            qsizetype keep = 0;
            for (qint64 used = 0; keep < reason->size(); ++keep) {
                used += QStringView(*reason).mid(keep, 1).toUtf8().size();
                if (used > fits)
                    break;
            }
            if (keep > 0 && reason->at(keep - 1).isHighSurrogate())
                --keep;
            // Escapes may still take more than their characters: then a little more goes.
            reason->truncate(std::min(keep, reason->size() - 1));
        }
    };
    JSONStore &store = data_.store();
    const QString room = dataFile::endedSessionRoom(record.id);
    // A record bigger than its room is written whole as a new file while the disk has space
    // for it; only a full disk cuts it to the room.
    const std::optional<QByteArray> bytes = encodeJson(records);
    bool inRoom = false;
    bool kept = bytes && bytes->size() > QFileInfo(store.path(room)).size() && store.save(records, room);
    if (!kept)
        kept = inRoom = store.saveInRoom(room, encode);
    if (kept || store.save(QList<SessionRecord>{record}, room)) {
        bool whole = !inRoom || !cut;
        if (!whole) {
            // Outside the data folder the whole reason may still have room.
            whole = !endMarks_.keep(record).paths.isEmpty();
            // Else the whole reason is in memory still, and reaches the history if it is
            // saved before the program ends.
            log(QStringLiteral("the reason for the early end was cut to %1 of %2 characters to fit the session's room%3")
                    .arg(records.last().exitReason.value_or(QString()).size())
                    .arg(record.exitReason.value_or(QString()).size())
                    .arg(whole ? QStringLiteral("; all of it is noted outside the data folder") : QString()));
        }
        keptRecords_.append({record, {room}, whole});
        noteKeptForNextStart();
        return true;
    }
    // A write cut short leaves no half record to be found at the next start.
    store.remove(room);
    return false;
}

void SessionController::setAsideUnrecordedSession(const SessionRecord &record, const EndMarks::Kept &marked)
{
    // Left in place, the session would run again at the next start. A rename takes nothing
    // new from the disk, also where a write in place would.
    JSONStore &store = data_.store();
    const bool isMarked = !marked.paths.isEmpty();
    const QString aside = dataFile::unrecordedSession(record.endedAt, sessionOutcome::rawValue(record.outcome));
    if (store.rename(dataFile::activeSession(), aside)) {
        log(QStringLiteral("could not keep the session's record, set active-session.json aside as ") + aside
            + (isMarked ? QStringLiteral("; its end is noted outside the data folder") : QString()));
        // The reason of an early end has no place in the name; the mark keeps it.
        keptRecords_.append({record, {aside}, isMarked || !record.exitReason || record.exitReason->isEmpty()});
        noteKeptForNextStart();
        return;
    }
    // The data folder takes nothing (mounted read-only, say): the saved session stays, and
    // goes once the history is saved. Until then only the mark keeps it from running again.
    recordPending_ = true;
    if (isMarked) {
        log(QStringLiteral("could not keep the session's record nor set active-session.json aside; its end is noted outside the data folder"));
        keptRecords_.append({record, {}, true});
        noteKeptForNextStart();
    } else {
        log(QStringLiteral("could not keep the session's record anywhere nor set active-session.json aside"));
    }
    data_.tellSessionEndKeptOutside(isMarked ? marked.paths.first() : QString(), marked.lasting);
}

void SessionController::noteKeptForNextStart()
{
    QSet<QUuid> ids;
    for (const KeptRecord &kept : std::as_const(keptRecords_))
        if (kept.whole)
            ids.insert(kept.record.id);
    data_.setRecordsKeptForNextStart(ids);
}

void SessionController::keptRecordsSaved()
{
    JSONStore &store = data_.store();
    for (const KeptRecord &kept : std::exchange(keptRecords_, {})) {
        for (const QString &file : kept.files)
            store.remove(file);
        endMarks_.remove(kept.record.id);
        if (kept.lacks == KeptRecord::Lacks::nothing)
            continue;
        const bool partly = kept.lacks == KeptRecord::Lacks::partOfReason;
        log(partly ? QStringLiteral("recorded a session without part of its reason for the early end, which could not be kept")
                   : QStringLiteral("recorded a session without its reason for the early end, which could not be kept"));
        data_.tellReasonNotKept(partly);
    }
    store.remove(dataFile::endedSession());
    noteKeptForNextStart();
}

QList<SessionController::KeptRecord> SessionController::unrecordedSessions()
{
    JSONStore &store = data_.store();
    QList<KeptRecord> found;
    for (const QString &name : store.names(dataFile::unrecordedSessions())) {
        const std::optional<dataFile::UnrecordedEnd> end = dataFile::unrecordedEnd(name);
        if (!end)
            continue;
        const std::optional<ActiveSession> session = store.load<ActiveSession>(name);
        if (!session || session->segments.isEmpty()) {
            if (session)
                store.noteUnreadable(name);
            const QString keptAs = store.moveUnreadableAside(name);
            log(QStringLiteral("a session set aside unrecorded could not be read"));
            data_.tellSessionNotRecorded(keptAs.isEmpty() ? name : keptAs);
            continue;
        }
        // An earlier version named only the moment it set the file aside, which was the end
        // of an early one; one whose work was done by then had completed.
        const Instant endedAt = std::min(end->at, session->plannedEnd());
        const SessionOutcome outcome = end->outcome
            ? sessionOutcome::fromRawValue(*end->outcome).value_or(SessionOutcome::aborted)
            : end->at >= session->plannedEnd() || session->isAllWorkDone(end->at) ? SessionOutcome::completed
                                                                               : SessionOutcome::aborted;
        KeptRecord kept{SessionRecord(*session, outcome == SessionOutcome::aborted ? end->at : endedAt, outcome, std::nullopt),
                        {name}};
        if (outcome == SessionOutcome::aborted)
            kept.lacks = KeptRecord::Lacks::reason;
        found.append(kept);
    }
    return found;
}

bool SessionController::recordKeptRecords(const std::optional<ActiveSession> &saved)
{
    JSONStore &store = data_.store();
    QList<KeptRecord> kept;
    // Ends noted outside the data folder hold their whole records.
    QSet<QUuid> marked;
    for (const EndMarks::Mark &mark : endMarks_.found()) {
        marked.insert(mark.record.id);
        kept.append({mark.record, {}, true});
    }
    // The rooms of this version, and the one list of earlier ones, which was set aside for
    // the saved session.
    QStringList rooms = store.names(dataFile::endedSessionRooms());
    rooms.append(store.names(dataFile::endedSession()));
    bool savedLost = false;
    for (const QString &room : rooms) {
        const QUuid owner =
            room == dataFile::endedSession() ? (saved ? saved->id : QUuid()) : dataFile::endedSessionOwner(room);
        const std::optional<QList<SessionRecord>> records = store.load<QList<SessionRecord>>(room);
        if (!records) {
            // Only a session's end writes into its room: anything there but the empty list
            // it was given means that session ended, and the write was cut (a power cut, a
            // page of a long reason that never reached the disk). Its record is lost, unless
            // its end mark holds it.
            const QString keptAs = store.moveUnreadableAside(room);
            log(QStringLiteral("the kept record of an ended session was damaged"));
            if (!owner.isNull() && (historyHolds(owner) || marked.contains(owner)))
                continue;
            data_.tellSessionNotRecorded(keptAs.isEmpty() ? room : keptAs);
            savedLost |= saved && owner == saved->id;
        } else if (records->isEmpty()) {
            // Set aside for a session that is yet to end, or whose end went to the history.
            if (!saved || owner != saved->id || room == dataFile::endedSession() || marked.contains(owner))
                store.remove(room);
        } else {
            const std::optional<QJsonValue> json = store.loadJson(room);
            const bool cut = json && json->toArray().at(0).toObject().contains(QLatin1String("exitReasonCut"));
            for (const SessionRecord &record : *records)
                kept.append({record, {room}, true, cut ? KeptRecord::Lacks::partOfReason : KeptRecord::Lacks::nothing});
        }
    }
    kept.append(unrecordedSessions());
    // A session found in several places is recorded once, from the place that lacks least of
    // it; every place goes once it is recorded.
    const auto lacking = [](KeptRecord::Lacks lacks) {
        return lacks == KeptRecord::Lacks::nothing ? 0 : lacks == KeptRecord::Lacks::partOfReason ? 1 : 2;
    };
    QList<KeptRecord> once;
    QHash<QUuid, qsizetype> at;
    for (KeptRecord &k : kept) {
        const auto found = at.constFind(k.record.id);
        if (found == at.cend()) {
            at.insert(k.record.id, once.size());
            once.append(std::move(k));
            continue;
        }
        KeptRecord &first = once[*found];
        const QStringList files = first.files + k.files;
        if (lacking(k.lacks) < lacking(first.lacks))
            first = std::move(k);
        first.files = files;
    }
    // Oldest first, as they ended, so the history keeps its order.
    std::stable_sort(once.begin(), once.end(),
                     [](const KeptRecord &a, const KeptRecord &b) { return a.record.endedAt < b.record.endedAt; });
    bool savedHasEnded = false;
    // With nothing to add, the history on disk holds them when it has nothing left to save.
    bool recorded = !data_.unsavedFiles().contains(dataFile::history());
    qsizetype added = 0;
    for (KeptRecord &k : once) {
        savedHasEnded |= saved && saved->id == k.record.id;
        if (historyHolds(k.record.id)) {
            // Recorded by an earlier process that was stopped before it cleaned up: nothing
            // of it is missing.
            k.lacks = KeptRecord::Lacks::nothing;
            continue;
        }
        // Each save writes every record in memory: the last one tells for all.
        recorded = data_.prependHistory(k.record);
        ++added;
    }
    keptRecords_.append(once);
    if (!recorded) {
        noteKeptForNextStart();
    } else {
        if (added > 0)
            log(QStringLiteral("recorded %1 kept sessions").arg(added));
        keptRecordsSaved();
    }
    if (!savedHasEnded && !savedLost)
        return false;
    // The saved session ended in an earlier process: it is cleaned up, never run again.
    log(QStringLiteral("saved session had ended, not resumed"));
    unhideAll(saved->hiddenBundleIDs);
    recordPending_ = savedHasEnded && !recorded;
    if (recordPending_)
        log(QStringLiteral("kept active-session.json until the session is recorded"));
    else
        store.remove(dataFile::activeSession());
    watchdog_.remove();
    runDoNotDisturbCommand(false);
    return true;
}

void SessionController::setAsideUnreadableSession()
{
    // A session ran, but which one and what it hid cannot be known in full: the names of
    // the hidden applications are taken from what can be read, else every hidden
    // application comes back, as the session hid all that were not allowed.
    JSONStore &store = data_.store();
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
            if (app.isHidden && app.isRegular() && !isSelf(app))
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
            if (app.isHidden)
                broughtBack.insert(app.pid);
        }
    if (front && !broughtBack.isEmpty() && !broughtBack.contains(front->pid))
        workspace_.activate(*front);
}

void SessionController::finish(SessionOutcome outcome, const std::optional<QString> &reason, bool showSummary)
{
    if (!session_)
        return;
    const ActiveSession session = *session_;
    stopRunning();
    if (onSessionEnded)
        onSessionEnded(session);

    const Instant t = now();
    const Instant endedAt = outcome == SessionOutcome::aborted ? t : std::min(t, session.plannedEnd());
    const SessionRecord record(session, endedAt, outcome, reason);
    // The same session is never recorded twice, whatever stopped an earlier finish.
    const bool known = historyHolds(record.id);
    // A long history is written off the main thread. The record goes into its room first, so
    // the end is on disk before that write begins and the room's sync never waits behind it.
    const bool writtenAside = data_.history().size() + 1 >= AppData::kHistoryWrittenAsideFrom
                              && !data_.unsavedFiles().contains(dataFile::history());
    const bool keptFirst = !known && writtenAside && keepRecord(record);
    const bool recorded = known || data_.prependHistory(record);

    unhideAll(session.hiddenBundleIDs);
    // Until its record is on disk the saved session stays, so a later launch records it.
    recordPending_ = !recorded;
    if (recorded) {
        data_.store().remove(dataFile::activeSession());
        data_.store().remove(dataFile::endedSessionRoom(record.id));
    } else {
        // Its end, outcome and reason go beside it, into the room set aside at its start,
        // so a later launch records it as it ended instead of running it again.
        if (keptFirst || keepRecord(record)) {
            log(QStringLiteral("kept active-session.json until the session is recorded"));
        } else {
            recordPending_ = false;
            // Outside the data folder, where it still can be written, with its whole reason.
            setAsideUnrecordedSession(record, endMarks_.keep(record));
        }
    }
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
    if (onTick)
        onTick();
}

void SessionController::dropSession()
{
    setSession(std::nullopt);
    setStatus(std::nullopt);
    lastSegmentIndex_.reset();
    deniedBrowsers_.clear();
    browsersInFlight_.clear();
    browsersConfirmed_.clear();
    terminateRetries_.clear();
    hideRequested_.clear();
}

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
    const std::optional<QStringList> words = commandLine::split(on ? settings.focusOnShortcut : settings.focusOffShortcut);
    if (!words || words->isEmpty()) {
        doNotDisturbFailed(on, words ? QStringLiteral("empty command") : QStringLiteral("unclosed quote"));
        return;
    }
    scripts_.runProgram(words->first(), words->mid(1), doNotDisturbTimeoutSeconds, this,
                        [this, on](const platform::ScriptResult &result) {
                            if (result.succeeded())
                                return;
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
    const ActiveSession session = *session_;
    const ScheduleStatus current = Schedule::status(session.segments, session.startedAt, now());
    setStatus(current);
    if (current.isFinished) {
        finish(SessionOutcome::completed, std::nullopt, true);
        return;
    }
    if (!lastSegmentIndex_ || *lastSegmentIndex_ != current.segmentIndex) {
        segmentChanged(lastSegmentIndex_, current.segmentIndex, session);
        lastSegmentIndex_ = current.segmentIndex;
    }
    if (current.isLocked()) {
        enforceApps();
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

    const bool announced = from.has_value() && *from >= 0 && *from < session.segments.size();
    const bool afterFreeBreak = announced && !segmentKind::isLocked(session.segments[*from].kind);
    const bool exitShown = overlay_.kind == OverlayState::Kind::emergencyExit;

    switch (kind) {
    case SegmentKind::work:
        if (!announced)
            return;
        sound_.play(platform::EventSound::segment, kSegmentVolume);
        suppressAttemptsFor(now(), kReturnSuppressionSeconds);
        if (exitShown)
            return;
        if (afterFreeBreak) {
            setOverlay(OverlayState::backToWork());
        } else {
            setOverlay(OverlayState::none());
            focusAllowedApp();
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

AppPolicy SessionController::policy() const
{
    AppPolicy p;
    p.selfBundleID = selfBundleID();
    if (session_) {
        p.allowed.reserve(session_->allowedBundleIDs.size());
        for (const QString &id : session_->allowedBundleIDs)
            if (!deniedBrowsers_.contains(id))
                p.allowed.insert(id);
    }
    return p;
}

bool SessionController::isSelf(const platform::RunningApp &app) const
{
    // Another copy's windows too: two copies overlap for a moment while one takes over.
    return app.isThisProgram || app.pid == workspace_.currentProcessID();
}

void SessionController::enforceApps()
{
    // On this desktop an application can be in sight without being in front (a window that
    // takes no input never becomes the active one): every pass looks at every application,
    // whatever is in front or whether anything is.
    const std::optional<platform::RunningApp> front = workspace_.frontmostApplication();
    const AppPolicy p = policy();
    const bool frontBlocked = front && !isSelf(*front) && !p.isAllowed(front->bundleID);

    QStringList newlyHidden;
    QSet<qint32> requested;
    const QList<platform::RunningApp> apps = workspace_.runningApplications();
    forgetGoneProcesses(apps);
    for (const platform::RunningApp &app : apps) {
        if (!app.isRegular() || isSelf(app) || p.isAllowed(app.bundleID))
            continue;
        const auto retry = terminateRetries_.constFind(app.pid);
        const bool launchedNow = retry != terminateRetries_.constEnd();
        const bool mayHide = !launchedNow || *retry > kRepeatsBeforeHiding;
        if (mayHide && !app.isHidden) {
            workspace_.hide(app);
            if (app.hasBundleID())
                newlyHidden.append(app.bundleID);
            // A hide that did not take is asked for again on every pass; one line says so.
            // Coming into sight is no reach: only the user's activation or request is.
            if (!hideRequested_.contains(app.pid))
                log(QStringLiteral("hid ") + idOrUnknown(app));
            requested.insert(app.pid);
        }
        retryTerminate(app);
    }
    hideRequested_ = std::move(requested);
    // The warning goes up before the names hidden now are written: no disk wait stands
    // between the user's reach and the shield.
    if (frontBlocked)
        registerAttempt(blockedName(*front));
    rememberHidden(newlyHidden);
    if (frontBlocked && overlay_.isNone())
        focusAllowedApp();
}

void SessionController::forgetGoneProcesses(const QList<platform::RunningApp> &apps)
{
    // An application that quit leaves its retry entry behind; a later process given the
    // same id must never receive the quit requests meant for it.
    if (terminateRetries_.isEmpty())
        return;
    QSet<qint32> running;
    for (const platform::RunningApp &app : apps)
        running.insert(app.pid);
    for (auto it = terminateRetries_.begin(); it != terminateRetries_.end();)
        it = running.contains(it.key()) ? std::next(it) : terminateRetries_.erase(it);
}

void SessionController::retryTerminate(const platform::RunningApp &app)
{
    const auto it = terminateRetries_.find(app.pid);
    if (it == terminateRetries_.end())
        return;
    if (*it < kTerminateRepeats) {
        ++*it;
        workspace_.terminate(app);
        return;
    }
    terminateRetries_.erase(it);
    log(QStringLiteral("would not quit, kept hidden: ") + idOrUnknown(app));
    if (app.hasBundleID())
        rememberHidden({app.bundleID});
}

void SessionController::rememberHidden(const QStringList &bundleIDs)
{
    if (!session_ || bundleIDs.isEmpty())
        return;
    const QSet<QString> known(session_->hiddenBundleIDs.cbegin(), session_->hiddenBundleIDs.cend());
    QStringList added;
    for (const QString &id : bundleIDs)
        if (!known.contains(id) && !added.contains(id))
            added.append(id);
    if (added.isEmpty())
        return;
    ActiveSession changed = *session_;
    changed.hiddenBundleIDs.append(added);
    setSession(changed);
    persist();
}

void SessionController::appActivated(const platform::RunningApp &app)
{
    if (!status_ || !status_->isLocked() || isSelf(app))
        return;
    if (policy().isAllowed(app.bundleID)) {
        if (!AppPolicy::systemExempt().contains(app.bundleID))
            lastAllowedBundleID_ = app.bundleID;
        return;
    }
    // The user brought it back on purpose: hiding it again is a new hide, worth a line.
    hideRequested_.remove(app.pid);
    enforceApps();
}

void SessionController::appShown(const platform::RunningApp &app)
{
    if (!status_ || !status_->isLocked() || isSelf(app) || policy().isAllowed(app.bundleID))
        return;
    // Back in sight, by the user's hand or its own: a new hide. The user's reach, if it was
    // one, comes as its activation or request.
    hideRequested_.remove(app.pid);
    enforceApps();
}

void SessionController::appRequested(const platform::RunningApp &app)
{
    if (!status_ || !status_->isLocked() || isSelf(app) || policy().isAllowed(app.bundleID))
        return;
    // Asked for from a task list: a reach, whether or not it comes to the front.
    hideRequested_.remove(app.pid);
    registerAttempt(blockedName(app));
    enforceApps();
}

void SessionController::appLaunched(const platform::RunningApp &app)
{
    if (!status_ || !status_->isLocked() || !app.isRegular() || isSelf(app) || policy().isAllowed(app.bundleID))
        return;
    log(QStringLiteral("blocked launch ") + idOrUnknown(app));
    registerAttempt(blockedName(app));
    terminateRetries_.insert(app.pid, 0);
    workspace_.terminate(app);
}

QString SessionController::blockedName(const platform::RunningApp &app) const
{
    QString name = app.hasName() ? app.name : app.hasBundleID() ? app.bundleID : QString();
    if (name.isEmpty())
        name = thisAppText ? thisAppText() : QString();
    if (app.hasBundleID() && deniedBrowsers_.contains(app.bundleID) && noAutomationText)
        return noAutomationText(name);
    return name;
}

void SessionController::suppressAttemptsFor(Instant from, double seconds)
{
    // A span, not a deadline: a clock set back inside it ends it instead of stretching it.
    suppressAttemptsFrom_ = from;
    suppressAttemptsUntil_ = from + seconds;
}

void SessionController::registerAttempt(const QString &target)
{
    const Instant t = now();
    if (!session_ || !overlay_.isNone() || (t >= suppressAttemptsFrom_ && t < suppressAttemptsUntil_))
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
    if (overlay_.kind == OverlayState::Kind::warning && session_) {
        ActiveSession changed = *session_;
        changed.returns += 1;
        setSession(changed);
        persist();
        log(QStringLiteral("returned ") + QString::number(changed.returns));
    }
    suppressAttemptsFor(now(), kReturnSuppressionSeconds);
    setOverlay(OverlayState::none());
    if (session_)
        focusAllowedApp();
}

void SessionController::focusAllowedApp()
{
    QStringList candidates;
    if (lastAllowedBundleID_ && policy().isAllowed(*lastAllowedBundleID_))
        candidates.append(*lastAllowedBundleID_);
    if (session_)
        for (const QString &id : session_->allowedBundleIDs)
            if (!deniedBrowsers_.contains(id))
                candidates.append(id);

    for (const QString &id : candidates) {
        const QList<platform::RunningApp> running = workspace_.runningApplications(id);
        if (!running.isEmpty()) {
            workspace_.activate(running.first());
            return;
        }
        // Started and its window not there yet: it comes to the front when its window does.
        // Started again it would come twice.
        if (workspace_.isLaunching(id))
            return;
    }
    if (!candidates.isEmpty() && workspace_.locate(candidates.first())) {
        workspace_.open(candidates.first());
        return;
    }
    // Nothing of the session to go to: a running file manager, as the neutral place. One
    // that does not run is not started; nothing happens then.
    for (const QString &id : fileManagers_) {
        const QList<platform::RunningApp> running = workspace_.runningApplications(id);
        if (!running.isEmpty()) {
            workspace_.activate(running.first());
            return;
        }
    }
}

void SessionController::rememberFrontmostIfAllowed()
{
    const std::optional<platform::RunningApp> front = workspace_.frontmostApplication();
    if (!front || isSelf(*front))
        return;
    if (!policy().isAllowed(front->bundleID) || AppPolicy::systemExempt().contains(front->bundleID))
        return;
    lastAllowedBundleID_ = front->bundleID;
}

void SessionController::beginEmergencyExit()
{
    if (!session_)
        return;
    const Instant t = now();
    if (session_->isAllWorkDone(t)) {
        finish(SessionOutcome::completed, std::nullopt, true);
        return;
    }
    log(QStringLiteral("emergency exit opened"));
    setOverlay(OverlayState::emergencyExit(t + session_->exitWaitSeconds()));
}

void SessionController::cancelEmergencyExit()
{
    log(QStringLiteral("emergency exit cancelled"));
    if (status_ && status_->kind == SegmentKind::lockedBreak) {
        setOverlay(OverlayState::lockedBreak());
        return;
    }
    returnToWork();
}

void SessionController::confirmEmergencyExit(const QString &reason)
{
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
        if (!session_->allowedBundleIDs.contains(id) || deniedBrowsers_.contains(id)
            || browsersInFlight_.contains(kind) || workspace_.runningApplications(id).isEmpty())
            continue;
        browsersInFlight_.insert(kind);
        const double timeout = browsersConfirmed_.contains(kind) ? kConfirmedReadTimeout : kFirstReadTimeout;
        browsers_.fetchTabs(kind, timeout, this,
                            [this, kind](const BrowserResult &result) { handleBrowserResult(result, kind); });
    }
}

void SessionController::handleBrowserResult(const BrowserResult &result, BrowserKind browser)
{
    browsersInFlight_.remove(browser);
    if (!session_ || !status_ || !status_->isLocked())
        return;
    const QString id = browserKind::bundleID(browser);
    const QString name = browserKind::displayName(browser);
    switch (result.kind) {
    case BrowserResult::Kind::denied:
        deniedBrowsers_.insert(id);
        log(QStringLiteral("automation denied for ") + name);
        enforceApps();
        return;
    case BrowserResult::Kind::noAnswer:
        return;
    case BrowserResult::Kind::tabs:
        break;
    }

    browsersConfirmed_.insert(browser);
    policeTabs(result.tabs, browser);
}

void SessionController::policeTabs(const QList<BrowserTab> &tabs, BrowserKind browser)
{
    const QString id = browserKind::bundleID(browser);
    const QString name = browserKind::displayName(browser);
    const std::optional<platform::RunningApp> front = workspace_.frontmostApplication();
    const QString frontID = front ? front->bundleID : QString();
    const QStringList allowedDomains = session_->allowedDomains;
    for (const BrowserTab &tab : tabs) {
        if (DomainPolicy::isAllowed(tab.url, allowedDomains))
            continue;
        const QString site = DomainPolicy::displayName(tab.url);
        log(QStringLiteral("blocked site in ") + name + QStringLiteral(": ") + site);
        // A blocked page in a window behind the browser's front one is blanked unseen.
        if (frontID == id && tab.front)
            registerAttempt(site);
        browsers_.blankTab(browser, tab.windowID, tab.url);
    }
}
