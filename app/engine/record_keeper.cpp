#include "app/engine/record_keeper.h"

#include "app/app_data.h"
#include "core/data_files.h"
#include "core/json_support.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <algorithm>

namespace {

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

// What one UTF-16 unit takes in UTF-8; each half of a surrogate pair two of the pair's four.
// (Converted alone, half a pair would count as a replacement character instead.)
qint64 utf8Bytes(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x80 ? 1 : u < 0x800 || c.isSurrogate() ? 2 : 3;
}

// How a notice names a session: by its goal, or its profile where no goal was typed, as the
// statistics do.
QString goalOf(const QString &intent, const QString &profileName)
{
    return intent.isEmpty() ? profileName : intent;
}

} // namespace

RecordKeeper::RecordKeeper(AppData &data, const Clock &clock, QList<EndMarks::Place> endMarkPlaces)
    : data_(data), endMarks_(std::move(endMarkPlaces), clock)
{}

void RecordKeeper::log(const QString &message)
{
    data_.log(message);
}

bool RecordKeeper::historyHolds(const QUuid &id) const
{
    for (const SessionRecord &r : data_.history())
        if (r.id == id)
            return true;
    return false;
}

void RecordKeeper::reserveEndedRecord(const ActiveSession &session)
{
    const std::optional<QByteArray> sample = encodeJson(
        QList<SessionRecord>{SessionRecord(session, session.plannedEnd(), SessionOutcome::aborted, QString())});
    // Room for the reason as typed, whatever it holds: line breaks and quotes take two bytes
    // in the record, other control characters six.
    const qint64 size = sample ? sample->size() + kReasonKeptBytes * kWorstEscapedBytes + kEndedRecordSlackBytes : 0;
    if (!sample || !data_.store().reserve(dataFile::endedSessionRoom(session.id), "[]", size))
        log(QStringLiteral("could not set room aside for the session's record"));
}

bool RecordKeeper::keepRecord(const SessionRecord &record)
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
                used += utf8Bytes(reason->at(keep));
                if (used > fits)
                    break;
            }
            // Escapes may still take more than their characters: then a little more goes.
            keep = std::min(keep, reason->size() - 1);
            // Never half of a character outside the basic plane.
            if (keep > 0 && reason->at(keep - 1).isHighSurrogate())
                --keep;
            reason->truncate(keep);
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
            log(QStringLiteral(
                    "the reason for the early end was cut to %1 of %2 characters to fit the session's room%3")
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

void RecordKeeper::setAsideUnrecordedSession(const SessionRecord &record, const EndMarks::Kept &marked)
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
        log(QStringLiteral(
            "could not keep the session's record nor set active-session.json aside; its end is noted outside the data folder"));
        keptRecords_.append({record, {}, true});
        noteKeptForNextStart();
    } else {
        log(QStringLiteral("could not keep the session's record anywhere nor set active-session.json aside"));
    }
    data_.tellSessionEndKeptOutside(isMarked ? marked.paths.first() : QString(), marked.lasting, record.startedAt,
                                    goalOf(record.intent, record.profileName));
}

void RecordKeeper::noteKeptForNextStart()
{
    QSet<QUuid> ids;
    for (const KeptRecord &kept : std::as_const(keptRecords_))
        if (kept.whole)
            ids.insert(kept.record.id);
    data_.setRecordsKeptForNextStart(ids);
}

void RecordKeeper::keptRecordsSaved()
{
    JSONStore &store = data_.store();
    for (const KeptRecord &kept : std::exchange(keptRecords_, {})) {
        for (const QString &file : kept.files)
            store.remove(file);
        endMarks_.remove(kept.record.id);
        if (kept.lacks == KeptRecord::Lacks::nothing)
            continue;
        const bool partly = kept.lacks == KeptRecord::Lacks::partOfReason;
        log(partly
                ? QStringLiteral(
                    "recorded a session without part of its reason for the early end, which could not be kept")
                : QStringLiteral("recorded a session without its reason for the early end, which could not be kept"));
        data_.tellReasonNotKept(partly);
    }
    store.remove(dataFile::endedSession());
    noteKeptForNextStart();
}

QList<RecordKeeper::KeptRecord> RecordKeeper::unrecordedSessions()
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
            // Its name keeps the day it ended; a plan with nothing in it still has its goal.
            if (session)
                data_.tellSessionNotRecorded(keptAs.isEmpty() ? name : keptAs, session->startedAt,
                                             goalOf(session->intent, session->profileName));
            else
                data_.tellSessionNotRecorded(keptAs.isEmpty() ? name : keptAs, end->at, QString());
            continue;
        }
        // An earlier version named only the moment it set the file aside, which was the end
        // of an early one; one whose work was done by then had completed.
        const Instant endedAt = std::min(end->at, session->plannedEnd());
        const SessionOutcome outcome =
            end->outcome ? sessionOutcome::fromRawValue(*end->outcome).value_or(SessionOutcome::aborted)
            : end->at >= session->plannedEnd() || session->isAllWorkDone(end->at) ? SessionOutcome::completed
                                                                                  : SessionOutcome::aborted;
        KeptRecord kept{
            SessionRecord(*session, outcome == SessionOutcome::aborted ? end->at : endedAt, outcome, std::nullopt),
            {name}};
        if (outcome == SessionOutcome::aborted)
            kept.lacks = KeptRecord::Lacks::reason;
        found.append(kept);
    }
    return found;
}

bool RecordKeeper::recordKeptRecords(const std::optional<ActiveSession> &saved)
{
    JSONStore &store = data_.store();
    // A mark whose write was cut short by a stop leaves its new file, which nothing else removes.
    if (const int removed = endMarks_.removeStaleTemporaries(); removed > 0)
        log(QStringLiteral("removed %1 temporary files of end marks left by an earlier stop").arg(removed));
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
            // Of the saved session its day and goal are known; of another, nothing.
            const bool ownsSaved = saved && owner == saved->id;
            data_.tellSessionNotRecorded(keptAs.isEmpty() ? room : keptAs,
                                         ownsSaved ? std::optional<Instant>(saved->startedAt) : std::nullopt,
                                         ownsSaved ? goalOf(saved->intent, saved->profileName) : QString());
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
    recordPending_ = savedHasEnded && !recorded;
    if (recordPending_)
        log(QStringLiteral("kept active-session.json until the session is recorded"));
    else
        store.remove(dataFile::activeSession());
    return true;
}

void RecordKeeper::recordEnd(const SessionRecord &record)
{
    // The same session is never recorded twice, whatever stopped an earlier finish.
    const bool known = historyHolds(record.id);
    // A long history is written off the main thread. The record goes into its room first, so
    // the end is on disk before that write begins and the room's sync never waits behind it.
    const bool writtenAside = data_.history().size() + 1 >= AppData::kHistoryWrittenAsideFrom
                              && !data_.unsavedFiles().contains(dataFile::history());
    const bool keptFirst = !known && writtenAside && keepRecord(record);
    const bool recorded = known || data_.prependHistory(record);

    // Until its record is on disk the saved session stays, so a later launch records it.
    recordPending_ = !recorded;
    if (recorded) {
        data_.store().remove(dataFile::activeSession());
        data_.store().remove(dataFile::endedSessionRoom(record.id));
        return;
    }
    // Its end, outcome and reason go beside it, into the room set aside at its start, so a
    // later launch records it as it ended instead of running it again.
    if (keptFirst || keepRecord(record)) {
        log(QStringLiteral("kept active-session.json until the session is recorded"));
        return;
    }
    recordPending_ = false;
    // Outside the data folder, where it still can be written, with its whole reason.
    setAsideUnrecordedSession(record, endMarks_.keep(record));
}

void RecordKeeper::historySaved(bool sessionRuns)
{
    if (!keptRecords_.isEmpty())
        keptRecordsSaved();
    if (!recordPending_ || sessionRuns)
        return;
    recordPending_ = false;
    data_.store().remove(dataFile::activeSession());
    log(QStringLiteral("session recorded, removed active-session.json"));
}

void RecordKeeper::forget(const QUuid &id)
{
    data_.store().remove(dataFile::activeSession());
    data_.store().remove(dataFile::endedSessionRoom(id));
    endMarks_.remove(id);
}
