/*
 * Answers questions about other processes from /proc and tries a lock file with flock. Nothing is
 * cached, so an answer can go stale at once and callers poll for a state. A file that can't be
 * opened gives false, an empty result or a skipped process.
 */
#include "tests/e2e/e2e_support.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace e2e {

bool processAlive(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !f.open(QIODevice::ReadOnly))
        return false;
    const QString stat = QString::fromUtf8(f.readAll());
    // The name in parentheses may itself hold a ")", so the state letter is read after the last
    // one: "42 (a) b) Z 1" leaves "Z 1", a zombie.
    return !stat.section(u')', -1).trimmed().startsWith(u'Z');
}

QList<qint64> processesWith(const QStringList &words)
{
    QList<qint64> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (!isNumber || pid == getpid())
            continue;
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QStringList args = QString::fromLocal8Bit(f.readAll()).split(QChar(0), Qt::SkipEmptyParts);
        // Each word must equal a whole argument, not a part of one.
        if (std::all_of(words.begin(), words.end(), [&](const QString &w) { return args.contains(w); })
            && processAlive(pid))
            found.append(pid);
    }
    return found;
}

bool lockIsHeld(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Closing the descriptor also drops the lock if this try got it.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

QByteArray environmentOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/environ").arg(pid));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool startedAs(qint64 pid, const QString &program)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return f.open(QIODevice::ReadOnly) && QString::fromLocal8Bit(f.readAll().split('\0').value(0)) == program;
}

} // namespace e2e
