#pragma once

#include "core/clock.h"
#include "core/session_record.h"
#include "core/system_clock.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>

class JSONStore;

// Notes of ended sessions kept outside the data folder, for when the data folder cannot take
// a session's end (a folder mounted read-only, a full copy-on-write disk): the whole record,
// its reason included, in the runtime folder and the state folder, each in a folder of its
// own for this data folder. A start that finds one never runs that session again and records
// it from there once the history can be saved. Main thread only.
class EndMarks {
public:
    struct Place {
        QString folder;
        // It outlives a restart of the computer (the runtime folder does not).
        bool lasting = true;
        bool operator==(const Place &) const = default;
    };
    // Where marks go, in order; each folder is made when the first mark is written there.
    explicit EndMarks(QList<Place> places, const Clock &clock = SystemClock::instance());
    ~EndMarks();
    EndMarks(const EndMarks &) = delete;
    EndMarks &operator=(const EndMarks &) = delete;

    // The state folder's place, which lasts, then the runtime folder's, which a restart
    // empties but which lies apart from the disk: $XDG_STATE_HOME/Sorvanel/KEY (else
    // ~/.local/state/Sorvanel/KEY) and $XDG_RUNTIME_DIR/sorvanel-KEY, KEY naming the data
    // folder, so two data folders never share their marks. A place that cannot be found is
    // left out.
    static QList<Place> defaultPlaces(const QString &dataDirectory);

    struct Kept {
        // The mark's files, the lasting ones first; empty when no place took it.
        QStringList paths;
        // One of them outlives a restart of the computer.
        bool lasting = false;
    };
    // Writes the record's mark into every place that takes it.
    Kept keep(const SessionRecord &record);

    struct Mark {
        SessionRecord record;
        QString path;
    };
    // Every readable mark, one per session (the first place's when two hold it). A mark that
    // cannot be read is removed: only a whole one can tell how its session ended.
    QList<Mark> found();
    // Removes the session's mark from every place.
    void remove(const QUuid &id);
    // True when a place holds a mark of the session.
    bool holds(const QUuid &id);
    // Removes the new files that writes of marks left when the program was stopped during
    // them, from every place, as the data folder's are at a start (`JSONStore::
    // removeStaleTemporaries`). Only for the copy that holds the instance lock. Gives how
    // many went.
    int removeStaleTemporaries();

    const QList<Place> &places() const { return places_; }

private:
    // The store of a place; made (and its folder with it) only when `create` is set or the
    // folder is there already.
    JSONStore *place(qsizetype index, bool create);

    QList<Place> places_;
    const Clock &clock_;
    QList<std::shared_ptr<JSONStore>> stores_;
};
