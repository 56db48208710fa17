#pragma once

#include "app/engine/end_marks.h"
#include "core/active_session.h"
#include "core/clock.h"
#include "core/session_record.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

class AppData;

// Keeps the record of every ended session until it is in the history on disk: a room set
// aside beside the history for each running session, the saved file of a session set aside
// under a name that tells how it ended, and end marks outside the data folder. A later launch
// records what an earlier one kept. Touches only the data folder and the end marks; the
// engine brings hidden windows back and ends Do Not Disturb. Main thread only.
class RecordKeeper {
public:
    RecordKeeper(AppData &data, const Clock &clock, QList<EndMarks::Place> endMarkPlaces);
    RecordKeeper(const RecordKeeper &) = delete;
    RecordKeeper &operator=(const RecordKeeper &) = delete;

    // True when the history holds the session's record.
    bool historyHolds(const QUuid &id) const;
    // Sets room aside for the running session's record while the disk has it.
    void reserveEndedRecord(const ActiveSession &session);
    // The running session's file was written again: it no longer waits for an ended record.
    void sessionSaved() { recordPending_ = false; }
    // Puts the ended session's record into the history, or keeps it where a later launch
    // finds it; the saved session's file goes once the record is on disk.
    void recordEnd(const SessionRecord &record);
    // The history is on disk: kept records and a saved file waiting for its record go, the
    // file only when no session runs (`sessionRuns`), as a new one has taken its place.
    void historySaved(bool sessionRuns);
    // Records what an earlier process kept of sessions that ended without their record;
    // true when `saved` is one of them, which then never runs again: its file goes unless it
    // waits for its record. A damaged record counts as an end that was not recorded, and is
    // told. New files that an earlier process's writes of end marks left go too.
    bool recordKeptRecords(const std::optional<ActiveSession> &saved);
    // Removes what is kept of a session that an earlier process recorded.
    void forget(const QUuid &id);

private:
    // A record that waits on disk beside the history for the next save of it.
    struct KeptRecord {
        SessionRecord record;
        // Where it waits in the data folder: its room, or its session's file set aside; none
        // when only its end mark outside the data folder holds it.
        QStringList files;
        // What is on disk holds all of the record: losing the one in memory costs nothing.
        bool whole = true;
        // What the file lacks of the session's end, told once the record is in the history:
        // the reason for the early end, all of it or a part.
        enum class Lacks { nothing, reason, partOfReason } lacks = Lacks::nothing;
    };

    // Writes the record of a session that ended without room in the history into its room;
    // where the room cannot take all of it, its end mark outside the data folder does.
    bool keepRecord(const SessionRecord &record);
    // Where nothing of a session's end could be kept in the data folder, its saved file goes
    // aside instead, under a name that tells how and when it ended: it never runs again, and a
    // later launch records it from there. The end mark, if one was written, holds the reason
    // of an early end, which the name cannot; where not even the rename works, the mark alone
    // keeps the session from running again.
    void setAsideUnrecordedSession(const SessionRecord &record, const EndMarks::Kept &marked);
    // The records of sessions set aside by `setAsideUnrecordedSession`, by an earlier process.
    QList<KeptRecord> unrecordedSessions();
    // The kept records are in the history on disk: their files go, and what they lacked is told.
    void keptRecordsSaved();
    // Tells the data which ended sessions wait whole on disk for the next start.
    void noteKeptForNextStart();
    void log(const QString &message);

    AppData &data_;
    EndMarks endMarks_;
    // The last session ended without its record on disk; its saved file waits for it.
    bool recordPending_ = false;
    // Records of ended sessions that are not in the history on disk yet, each kept in its
    // session's room or set-aside file so a later launch records them; oldest first.
    QList<KeptRecord> keptRecords_;
};
