#pragma once

#include <QByteArray>
#include <QFile>
#include <QLatin1Char>
#include <QString>
#include <QStringList>

namespace testsupport {

// Every message of the events log at `path`, without its time stamp; none when there is no log.
inline QStringList eventLogLines(const QString &path)
{
    QFile f(path);
    QStringList lines;
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        if (raw.isEmpty())
            continue;
        const QString line = QString::fromUtf8(raw);
        lines.append(line.mid(line.indexOf(QLatin1Char(' ')) + 1));
    }
    return lines;
}

} // namespace testsupport
