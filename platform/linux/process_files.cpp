/*
 * Reads facts about processes from /proc, and the machine's name from the C library. The start
 * time and the parent are both picked by position from the fields that statFieldsOf() cuts out of
 * the stat line.
 */
#include "platform/linux/process_files.h"

#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace platform {

namespace {

QList<QByteArray> statFields(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !file.open(QIODevice::ReadOnly))
        return {};
    return statFieldsOf(file.readAll());
}

} // namespace

QString executableOf(qint32 pid)
{
    if (pid <= 0)
        return {};
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
}

const QString &ownExecutable()
{
    static const QString path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return path;
}

bool processExists(qint64 pid)
{
    return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

QList<QByteArray> statFieldsOf(const QByteArray &statLine)
{
    // The command name is the only field in brackets, and the last closing one ends it.
    const qsizetype close = statLine.lastIndexOf(')');
    if (close < 0)
        return {};
    // Trimming drops the space after the bracket, so "7 (a b) S 1" gives "S" at [0] and "1" at
    // [1].
    return statLine.mid(close + 1).trimmed().split(' ');
}

QByteArray startTimeOf(qint64 pid)
{
    return statFields(pid).value(19);
}

qint64 parentOf(qint64 pid)
{
    // A missing field comes back as an empty array, which converts to 0.
    return statFields(pid).value(1).toLongLong();
}

QString localHostName()
{
    char buf[256] = {};
    // The last byte stays zero, so a cut-off name still ends.
    if (gethostname(buf, sizeof buf - 1) != 0)
        return {};
    return QString::fromLocal8Bit(buf);
}

} // namespace platform
