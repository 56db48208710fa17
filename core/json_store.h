#pragma once

#include "core/clock.h"
#include "core/json_reader.h"
#include "core/json_stream.h"
#include "core/system_clock.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <type_traits>

// Generic JSON forms of lists, over the element type's own toJson/fromJson.
template <class T>
QJsonValue toJson(const QList<T> &list)
{
    QJsonArray a;
    for (const T &e : list)
        a.append(toJson(e));
    return a;
}

template <class T>
bool fromJson(const QJsonValue &value, QList<T> &out)
{
    if (!value.isArray())
        return false;
    const QJsonArray a = value.toArray();
    QList<T> result;
    result.reserve(a.size());
    for (const QJsonValue &e : a) {
        T item;
        if (!fromJson(e, item))
            return false;
        result.append(std::move(item));
    }
    out = std::move(result);
    return true;
}

// The one door to the data folder: whole JSON files read and written atomically, a file
// removed, a line appended. Failures are quiet: a load gives nothing, a save gives false.
//
// A file that exists but cannot be read is remembered; before the first save or removal
// of that name replaces it, the old file is copied aside as NAME.unreadable-STAMP, so a
// damaged file never silently costs the user their data. Only regular files are data: a
// link in a file's place is moved aside itself, never read or written through. Files the
// store creates are private to the user (0600), and so is the folder (0700).
class JSONStore {
public:
    explicit JSONStore(const QString &directory, const Clock &clock = SystemClock::instance());

    // $XDG_DATA_HOME/Sorvanel, else ~/.local/share/Sorvanel; nothing when no absolute
    // home can be found (never a path relative to the working folder). Creates nothing.
    static std::optional<QString> defaultDirectory();

    const QString &directory() const { return directory_; }
    // True when the folder exists and the program may read, write and enter it.
    bool isUsable() const;
    // Largest file of that name the store reads; a larger one counts as unreadable.
    static qint64 sizeLimit(const QString &name);
    QString path(const QString &name) const;

    // Receives the store's own log lines (files copied aside).
    void setLogger(std::function<void(const QString &)> logger) { logger_ = std::move(logger); }

    template <class T>
    std::optional<T> load(const QString &name)
    {
        if constexpr (IsList<T>::value) {
            // Item by item, so the memory a list takes while it is read follows its items.
            std::optional<T> value;
            readMapped(name, [&](QByteArrayView bytes) {
                T items;
                if (readList(bytes, true, items).complete())
                    value = std::move(items);
                return value.has_value();
            });
            return value;
        } else if constexpr (StreamJson<T>) {
            std::optional<T> value;
            readMapped(name, [&](QByteArrayView bytes) {
                T decoded;
                if (decodeJson(bytes, decoded))
                    value = std::move(decoded);
                return value.has_value();
            });
            return value;
        } else {
            const std::optional<QJsonValue> v = loadJson(name);
            if (!v)
                return std::nullopt;
            T value;
            if (!fromJson(*v, value)) {
                noteUnreadable(name);
                return std::nullopt;
            }
            return value;
        }
    }

    // A list of records that keeps every record it can read. When some cannot be read, the
    // whole file is copied aside at once (the copy's name in `keptAs`) and the loss logged.
    template <class T>
    struct Records {
        QList<T> items;
        // Some of the file could not be read: `skipped` records, or its end.
        bool partial = false;
        qsizetype skipped = 0;
        QString keptAs;
    };
    template <class T>
    std::optional<Records<T>> loadRecords(const QString &name)
    {
        std::optional<Records<T>> loaded;
        ItemsRead read;
        readMapped(name, [&](QByteArrayView bytes) {
            Records<T> records;
            read = readList(bytes, false, records.items);
            if (read.isArray)
                loaded = std::move(records);
            return read.isArray;
        });
        if (loaded && !read.complete()) {
            loaded->partial = true;
            loaded->skipped = read.skipped;
            noteRecordLoss(name, read, loaded->keptAs);
        }
        return loaded;
    }

    template <class T>
    bool save(const T &value, const QString &name)
    {
        if constexpr (StreamJson<T>) {
            const std::optional<QByteArray> bytes = encodeJson(value);
            return bytes && writeFile(name, *bytes);
        } else {
            return saveJson(toJson(value), name);
        }
    }

    // Readies a whole-file write that is to be made off the main thread: whatever stands in
    // the file's place and must go aside goes now. The path to hand to `durableFile::replace`
    // there; nothing when the name cannot be written.
    std::optional<QString> prepareWrite(const QString &name);

    // Parsed contents of a file holding a JSON object or array.
    std::optional<QJsonValue> loadJson(const QString &name);
    // Writes compact JSON atomically; false when a number cannot be expressed in JSON
    // (NaN, infinities) or the write fails, and then the old file is unchanged.
    bool saveJson(const QJsonValue &value, const QString &name);
    // The same for a file that holds a secret: the new file is owner-only (0600) before
    // the first byte is written, and stays so after the rename.
    bool savePrivateJson(const QJsonValue &value, const QString &name);
    void remove(const QString &name);
    // Gives a regular file another name, replacing whatever had that name; takes nothing
    // from the disk. False when `from` is no regular file or the rename fails.
    bool rename(const QString &from, const QString &to);
    // Room for a value that may have to be written when the disk is full: the file is
    // replaced by `bytes` and spaces up to `size` bytes.
    bool reserve(const QString &name, const QByteArray &bytes, qint64 size);
    // Writes into the room that file already has, taking nothing new from the disk; `encode`
    // is given the room in bytes and gives what to write, nothing when it cannot fit. A
    // damaged file is left for its reader to set aside: this is no atomic replace.
    bool saveInRoom(const QString &name, const std::function<std::optional<QByteArray>(qint64 room)> &encode);
    // Appends the line and a line feed; creates the file when missing, never replaces it
    // and never follows a link in its place.
    void appendLine(const QString &line, const QString &name);

    bool isUnreadable(const QString &name) const { return unreadable_.contains(name); }
    // Marks a file its reader found unusable, so that it is kept aside like an unreadable one.
    void noteUnreadable(const QString &name);
    // Keeps a file found unreadable aside now instead of at its next save or removal, so
    // its copy can be named at once: the copy's file name, empty when nothing was kept.
    QString keepUnreadableCopy(const QString &name, bool move = false);

    // Removes what saves of these files (names, or wildcards of names) left behind when the
    // program was stopped during them: regular files named NAME.XXXXXX, as the atomic writes
    // make them, last written more than a few minutes ago (a save writes its file in well
    // under a second). Only for the copy that holds the instance lock: no other one saves
    // meanwhile. Gives how many went.
    int removeStaleTemporaries(const QStringList &names);

    // The regular files in the folder whose names match the wildcard, in order.
    QStringList names(const QString &wildcard) const;

    // Moves a file found unreadable as a whole aside now, instead of copying it at its next
    // save or removal: nothing of it is used, and the next start finds no file to set aside
    // again. The name it has now; empty when it could not be moved.
    QString moveUnreadableAside(const QString &name);

private:
    template <class T>
    struct IsList : std::false_type {};
    template <class T>
    struct IsList<QList<T>> : std::true_type {};

    template <class T>
    ItemsRead readList(QByteArrayView bytes, bool strict, QList<T> &out)
    {
        return readItems(bytes, strict, [&](JsonReader &r) {
            T item;
            if constexpr (StreamJson<T>) {
                if (!readJson(r, item))
                    return false;
            } else {
                const JsonReader::Mark start = r.mark();
                if (!r.skipValue())
                    return false;
                const std::optional<QJsonValue> v = parseJson(QByteArrayView(start.at, r.mark().at));
                if (!v || !fromJson(*v, item))
                    return false;
            }
            out.append(std::move(item));
            return true;
        });
    }
    // One JSON object or array; nothing when it is not valid JSON.
    static std::optional<QJsonValue> parseJson(QByteArrayView bytes);
    void noteRecordLoss(const QString &name, const ItemsRead &read, QString &keptAs);

    // The whole file, or nothing when it is missing or cannot be read.
    std::optional<QByteArray> readFile(const QString &name);
    // Hands the file's bytes, mapped rather than copied, to `decode`; a file that exists
    // but cannot be read or decoded is remembered as unreadable.
    void readMapped(const QString &name, const std::function<bool(QByteArrayView)> &decode);
    // `inPlace`: the file is to be written over in place later (room set aside).
    bool writeFile(const QString &name, const QByteArray &bytes, bool ownerOnly = false, bool inPlace = false);
    void setAsideIfNotAFile(const QString &name);
    void log(const QString &message) const;

    QString directory_;
    const Clock &clock_;
    std::function<void(const QString &)> logger_;
    QSet<QString> unreadable_;
    bool appending_ = false;
};
