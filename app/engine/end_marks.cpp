/*
 * Keeps one file per ended session in each of several folders, through a JSON store for each
 * folder that is opened on first use. keep writes a record to every place it can and is the only
 * method that creates a folder; the others pass over places whose folder does not exist. File
 * names come from the session's id, so remove and holds find a mark without reading it, while
 * found reads the marks and discards the ones it cannot rely on.
 */
#include "app/engine/end_marks.h"

#include "core/data_files.h"
#include "core/json_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <unistd.h>

namespace {

QString dataFolderKey(const QString &dataDirectory)
{
    // The path is cleaned first, so "/data" and "/data/" give the same key. Links are not
    // resolved: a folder reached by another path gets another key.
    const QByteArray hash =
        QCryptographicHash::hash(QDir::cleanPath(dataDirectory).toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex().left(16));
}

bool absolute(const QString &path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path);
}

} // namespace

EndMarks::EndMarks(QList<Place> places, const Clock &clock) : places_(std::move(places)), clock_(clock)
{
    // Each store has the index of its place and stays null until place opens it.
    stores_.resize(places_.size());
}

EndMarks::~EndMarks() = default;

QList<EndMarks::Place> EndMarks::defaultPlaces(const QString &dataDirectory)
{
    const QString key = dataFolderKey(dataDirectory);
    QList<Place> places;
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative value counts as unset. With no absolute home folder either, the state place is
    // left out.
    if (!absolute(state)) {
        const QString home = qEnvironmentVariable("HOME");
        state = absolute(home) ? home + QStringLiteral("/.local/state") : QString();
    }
    if (!state.isEmpty())
        places.append({QDir::cleanPath(state + QStringLiteral("/Sorvanel/") + key), true});
    // Only the user's own runtime folder: anything else there could be read by others.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo info(runtime);
    if (absolute(runtime) && info.isDir() && info.ownerId() == ::getuid())
        places.append({QDir::cleanPath(runtime + QStringLiteral("/sorvanel-") + key), false});
    return places;
}

// Gives null only when the folder is missing and `create` is not set, so keep can use the result
// untested. Once opened, a store is reused without looking at the folder again.
JSONStore *EndMarks::place(qsizetype index, bool create)
{
    std::shared_ptr<JSONStore> &store = stores_[index];
    if (!store && (create || QFileInfo(places_[index].folder).isDir()))
        store = std::make_shared<JSONStore>(places_[index].folder, clock_);
    return store.get();
}

EndMarks::Kept EndMarks::keep(const SessionRecord &record)
{
    Kept kept;
    const QString name = dataFile::endedSessionRoom(record.id);
    for (qsizetype i = 0; i < places_.size(); ++i) {
        JSONStore *store = place(i, true);
        // A place that cannot be written is passed over, so one full or read-only disk does not
        // cost the mark in the other.
        if (!store->save(QList<SessionRecord>{record}, name))
            continue;
        kept.paths.append(store->path(name));
        kept.lasting |= places_[i].lasting;
    }
    return kept;
}

QList<EndMarks::Mark> EndMarks::found()
{
    QList<Mark> marks;
    QSet<QUuid> seen;
    for (qsizetype i = 0; i < places_.size(); ++i) {
        JSONStore *store = place(i, false);
        if (!store)
            continue;
        for (const QString &name : store->names(dataFile::endedSessionRooms())) {
            const std::optional<QList<SessionRecord>> records = store->load<QList<SessionRecord>>(name);
            // A mark holds exactly one record, whose id must match the file name. Under another
            // name, remove and holds would never find it, as they build the name from the id.
            if (!records || records->size() != 1 || dataFile::endedSessionOwner(name) != records->first().id) {
                store->remove(name);
                continue;
            }
            // A second copy is skipped but stays on disk until remove clears the session from
            // every place.
            if (!seen.contains(records->first().id)) {
                seen.insert(records->first().id);
                marks.append({records->first(), store->path(name)});
            }
        }
    }
    return marks;
}

void EndMarks::remove(const QUuid &id)
{
    const QString name = dataFile::endedSessionRoom(id);
    for (qsizetype i = 0; i < places_.size(); ++i)
        if (JSONStore *store = place(i, false))
            store->remove(name);
}

bool EndMarks::holds(const QUuid &id)
{
    const QString name = dataFile::endedSessionRoom(id);
    // Only the file's presence counts here, so this can be true for a damaged mark that found
    // would discard.
    for (qsizetype i = 0; i < places_.size(); ++i)
        if (JSONStore *store = place(i, false); store && QFileInfo(store->path(name)).isFile())
            return true;
    return false;
}

int EndMarks::removeStaleTemporaries()
{
    int removed = 0;
    for (qsizetype i = 0; i < places_.size(); ++i)
        if (JSONStore *store = place(i, false))
            removed += store->removeStaleTemporaries({dataFile::endedSessionRooms()});
    return removed;
}
