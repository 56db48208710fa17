#include "core/json_store.h"

#include "core/data_files.h"
#include "core/durable_file.h"
#include "core/json_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kPrivateFolder = 0700;

enum class Entry { missing, regular, directory, other };

// What the name itself is, without following a link in its place.
Entry entryAt(const QString &path, qint64 *size = nullptr)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return Entry::missing;
    if (size)
        *size = st.st_size;
    if (S_ISREG(st.st_mode))
        return Entry::regular;
    return S_ISDIR(st.st_mode) ? Entry::directory : Entry::other;
}

// Raw byte order marks inside the document can only stand in strings; the platform's
// parser drops one at the start of a string, so they are handed over escaped. A mark
// before the document itself is left for the parser to skip.
QByteArray keepingTextMarks(const QByteArray &bytes)
{
    static constexpr char kMark[] = "\xEF\xBB\xBF";
    const qsizetype from = bytes.startsWith(kMark) ? 3 : 0;
    if (bytes.indexOf(kMark, from) < 0)
        return bytes;
    return bytes.left(from) + bytes.mid(from).replace(kMark, "\\ufeff");
}

} // namespace

JSONStore::JSONStore(const QString &directory, const Clock &clock) : directory_(directory), clock_(clock)
{
    QDir dir(directory_);
    if (!dir.exists())
        QDir().mkpath(directory_);
    // Only the user may look inside, also when the folder was made by someone else's rules.
    struct stat st {};
    const QByteArray native = QFile::encodeName(directory_);
    if (::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & 07777) != kPrivateFolder)
        ::chmod(native.constData(), kPrivateFolder);
}

bool JSONStore::isUsable() const
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(directory_);
    return ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode)
           && ::access(native.constData(), R_OK | W_OK | X_OK) == 0;
}

qint64 JSONStore::sizeLimit(const QString &name)
{
    // Each file is bounded by what it can really hold, with room to spare; a bigger file is
    // damage or a trap that would take seconds and gigabytes to load, and be saved again
    // on every change. Years of sessions and thoughts are large, a handful of settings,
    // a pairing and the quote cycles are small, and profiles and a session lie between.
    if (name == dataFile::history() || name == dataFile::historyCleared())
        return qint64(256) << 20;
    if (name == dataFile::profiles() || name == dataFile::activeSession())
        return qint64(4) << 20;
    if (name == dataFile::settings() || name == dataFile::phoneLink() || name == dataFile::quoteDeck())
        return qint64(1) << 20;
    return qint64(64) << 20;
}

std::optional<QString> JSONStore::defaultDirectory()
{
    const auto absolute = [](const QString &p) { return !p.isEmpty() && QDir::isAbsolutePath(p); };
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (!absolute(base)) {
        QString home = qEnvironmentVariable("HOME");
        if (!absolute(home)) {
            const passwd *pw = getpwuid(getuid());
            home = pw && pw->pw_dir ? QString::fromLocal8Bit(pw->pw_dir) : QString();
        }
        if (!absolute(home))
            return std::nullopt;
        base = home + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(base + QStringLiteral("/Sorvanel"));
}

QString JSONStore::path(const QString &name) const
{
    return directory_ + QLatin1Char('/') + name;
}

std::optional<QByteArray> JSONStore::readFile(const QString &name)
{
    std::optional<QByteArray> bytes;
    readMapped(name, [&](QByteArrayView view) {
        bytes = view.toByteArray();
        return true;
    });
    return bytes;
}

void JSONStore::readMapped(const QString &name, const std::function<bool(QByteArrayView)> &decode)
{
    const Entry entry = entryAt(path(name));
    if (entry == Entry::missing)
        return;
    // Only a regular file is data; a link in its place is never followed.
    if (entry != Entry::regular) {
        noteUnreadable(name);
        return;
    }
    const int fd = ::open(QFile::encodeName(path(name)).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        noteUnreadable(name);
        return;
    }
    if (st.st_size > sizeLimit(name)) {
        ::close(fd);
        noteUnreadable(name);
        log(QStringLiteral("refused %1: %2 bytes, more than %3").arg(name).arg(st.st_size).arg(sizeLimit(name)));
        return;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        noteUnreadable(name);
        return;
    }
    const qint64 size = st.st_size;
    uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
    bool decoded = false;
    if (mapped) {
        decoded = decode(QByteArrayView(mapped, size));
        file.unmap(mapped);
    } else {
        decoded = decode(file.readAll());
    }
    if (!decoded)
        noteUnreadable(name);
}

std::optional<QJsonValue> JSONStore::parseJson(QByteArrayView bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(keepingTextMarks(bytes.toByteArray()), &error);
    if (error.error != QJsonParseError::NoError || doc.isNull())
        return std::nullopt;
    if (doc.isArray())
        return QJsonValue(doc.array());
    return QJsonValue(doc.object());
}

std::optional<QJsonValue> JSONStore::loadJson(const QString &name)
{
    const std::optional<QByteArray> bytes = readFile(name);
    if (!bytes)
        return std::nullopt;
    std::optional<QJsonValue> value = parseJson(*bytes);
    if (!value)
        noteUnreadable(name);
    return value;
}

void JSONStore::noteRecordLoss(const QString &name, const ItemsRead &read, QString &keptAs)
{
    log(QStringLiteral("skipped %1 unreadable records in %2%3")
            .arg(read.skipped)
            .arg(name, read.damagedEnd ? QStringLiteral(", and its damaged end") : QString()));
    // Kept whole before anything is saved over it: the records read here are all a save keeps.
    noteUnreadable(name);
    keptAs = keepUnreadableCopy(name);
}

namespace {

std::optional<QByteArray> compactJson(const QJsonValue &value)
{
    if (!json::isExpressible(value))
        return std::nullopt;
    QJsonDocument doc;
    if (value.isArray())
        doc.setArray(value.toArray());
    else if (value.isObject())
        doc.setObject(value.toObject());
    else
        return std::nullopt;
    return doc.toJson(QJsonDocument::Compact);
}

} // namespace

bool JSONStore::saveJson(const QJsonValue &value, const QString &name)
{
    const std::optional<QByteArray> bytes = compactJson(value);
    return bytes && writeFile(name, *bytes);
}

bool JSONStore::savePrivateJson(const QJsonValue &value, const QString &name)
{
    const std::optional<QByteArray> bytes = compactJson(value);
    return bytes && writeFile(name, *bytes, true);
}

void JSONStore::setAsideIfNotAFile(const QString &name)
{
    // A link (or any other special file) in a data file's place is never written through:
    // it goes aside like any unreadable file. A folder in its place stays and the write fails.
    if (entryAt(path(name)) == Entry::other)
        noteUnreadable(name);
    keepUnreadableCopy(name);
}

std::optional<QString> JSONStore::prepareWrite(const QString &name)
{
    setAsideIfNotAFile(name);
    if (entryAt(path(name)) == Entry::other)
        return std::nullopt;
    return path(name);
}

bool JSONStore::writeFile(const QString &name, const QByteArray &bytes, bool ownerOnly, bool inPlace)
{
    if (!prepareWrite(name))
        return false;
    // A file holding a secret is owner-only before its first byte, also when an older copy
    // was wider; every other new data file is the owner's alone too.
    return durableFile::replace(path(name), bytes,
                                ownerOnly ? durableFile::Access::ownerOnly : durableFile::Access::keepOrPrivate,
                                inPlace ? durableFile::Later::overwritten : durableFile::Later::replaced);
}

void JSONStore::remove(const QString &name)
{
    setAsideIfNotAFile(name);
    if (entryAt(path(name)) == Entry::regular)
        durableFile::systemCalls().unlink(QFile::encodeName(path(name)).constData());
}

bool JSONStore::rename(const QString &from, const QString &to)
{
    setAsideIfNotAFile(from);
    setAsideIfNotAFile(to);
    if (entryAt(path(from)) != Entry::regular || entryAt(path(to)) == Entry::directory)
        return false;
    if (durableFile::systemCalls().rename(QFile::encodeName(path(from)).constData(),
                                          QFile::encodeName(path(to)).constData())
        != 0)
        return false;
    // A rename kept only in memory comes undone at a crash: an ended session's file set aside
    // would then be taken up again.
    durableFile::syncFolderOf(path(to));
    unreadable_.remove(to);
    if (unreadable_.remove(from))
        unreadable_.insert(to);
    return true;
}

bool JSONStore::reserve(const QString &name, const QByteArray &bytes, qint64 size)
{
    if (bytes.size() > size || size > sizeLimit(name))
        return false;
    QByteArray room(qsizetype(size), ' ');
    std::copy(bytes.begin(), bytes.end(), room.begin());
    return writeFile(name, room, false, true);
}

bool JSONStore::saveInRoom(const QString &name, const std::function<std::optional<QByteArray>(qint64 room)> &encode)
{
    qint64 size = 0;
    if (entryAt(path(name), &size) != Entry::regular || size > sizeLimit(name))
        return false;
    const std::optional<QByteArray> bytes = encode(size);
    return bytes && bytes->size() <= size && durableFile::overwrite(path(name), *bytes);
}

void JSONStore::appendLine(const QString &line, const QString &name)
{
    // Setting a link aside logs a line, which comes back here: do it only once.
    if (!appending_) {
        appending_ = true;
        setAsideIfNotAFile(name);
        appending_ = false;
    }
    const int fd = ::open(QFile::encodeName(path(name)).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        durableFile::writeAll(fd, (line + QLatin1Char('\n')).toUtf8());
    }
    ::close(fd);
}

namespace {

constexpr qsizetype kTemporarySuffix = 6;

// The names a new file made beside NAME by an atomic write may have: NAME, a dot and six
// more characters, of which isTemporary() keeps those with letters and digits only.
QStringList temporaryPatterns(const QStringList &names)
{
    QStringList patterns;
    for (const QString &name : names)
        patterns << name + QLatin1Char('.') + QString(kTemporarySuffix, QLatin1Char('?'));
    return patterns;
}

bool isTemporary(const QString &file)
{
    for (qsizetype i = file.size() - kTemporarySuffix; i < file.size(); ++i) {
        const char16_t c = file.at(i).unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

// Every file, hidden ones too, matched by name with case.
constexpr QDir::Filters kAnyFile = QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive;

// A save writes its new file in well under a second; one this much older was left by a
// copy that was stopped during the save.
constexpr qint64 kStaleTemporaryMs = 5 * 60 * 1000;

} // namespace

int JSONStore::removeStaleTemporaries(const QStringList &names)
{
    int removed = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QStringList files = QDir(directory_).entryList(temporaryPatterns(names), kAnyFile, QDir::Name);
    for (const QString &file : files) {
        if (!isTemporary(file))
            continue;
        const QByteArray native = QFile::encodeName(path(file));
        struct stat st {};
        if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const qint64 modified = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
        if (now - modified >= kStaleTemporaryMs && ::unlink(native.constData()) == 0)
            ++removed;
    }
    if (removed > 0)
        log(QStringLiteral("removed %1 temporary files left by an earlier stop").arg(removed));
    return removed;
}

QStringList JSONStore::names(const QString &wildcard) const
{
    QStringList found;
    const QStringList files = QDir(directory_).entryList({wildcard}, kAnyFile, QDir::Name);
    for (const QString &file : files)
        if (entryAt(path(file)) == Entry::regular)
            found.append(file);
    return found;
}

void JSONStore::noteUnreadable(const QString &name)
{
    unreadable_.insert(name);
}

QString JSONStore::moveUnreadableAside(const QString &name)
{
    return keepUnreadableCopy(name, true);
}

QString JSONStore::keepUnreadableCopy(const QString &name, bool move)
{
    if (!unreadable_.contains(name))
        return {};
    const QString source = path(name);
    qint64 size = 0;
    const Entry entry = entryAt(source, &size);
    if (entry == Entry::missing) {
        unreadable_.remove(name);
        return {};
    }
    const QString base = source + QStringLiteral(".unreadable-") + instant::compactStamp(clock_.now());
    QString target = base;
    for (int n = 2; entryAt(target) != Entry::missing; ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    // A file we may not read cannot be copied, but it can still be moved out of the way. A
    // link moves itself, never what it points at; a file too large to load is moved, not copied.
    const bool copy = !move && entry == Entry::regular && size <= sizeLimit(name);
    if ((copy && QFile::copy(source, target))
        || ::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0) {
        unreadable_.remove(name);
        log(QStringLiteral("kept unreadable %1 as %2").arg(name, QFileInfo(target).fileName()));
        return QFileInfo(target).fileName();
    }
    log(QStringLiteral("could not keep unreadable %1").arg(name));
    return {};
}

void JSONStore::log(const QString &message) const
{
    if (logger_)
        logger_(message);
}
