#pragma once

// A way to make the disk refuse a save while a test runs; it binds root as well.

#include "core/durable_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cerrno>
#include <unistd.h>

// While it lives, one folder refuses every change, as one mounted read-only does: a write
// into a file there, a rename and a removal there fail with EROFS. Every other folder is
// written as ever. A file can still be made there, empty, and removed by the writer itself.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString &folder)
    {
        given() = QFile::encodeName(QDir::cleanPath(folder)) + '/';
        real() = QFile::encodeName(QFileInfo(folder).canonicalFilePath()) + '/';
        durableFile::SystemCalls &calls = durableFile::systemCalls();
        calls.write = &write;
        calls.rename = &rename;
        calls.unlink = &unlink;
    }
    ~ReadOnlyFolder()
    {
        durableFile::systemCalls() = durableFile::realSystemCalls();
        given().clear();
        real().clear();
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

private:
    static QByteArray &given()
    {
        static QByteArray path;
        return path;
    }
    static QByteArray &real()
    {
        static QByteArray path;
        return path;
    }
    static bool inside(const char *path)
    {
        const QByteArray p(path);
        return p.startsWith(given()) || p.startsWith(real());
    }
    static bool refused(bool inFolder)
    {
        if (inFolder)
            errno = EROFS;
        return inFolder;
    }
    static ssize_t write(int fd, const void *data, size_t size)
    {
        char target[4096];
        const ssize_t n =
            ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), target, sizeof target - 1);
        target[n > 0 ? n : 0] = 0;
        return refused(n > 0 && inside(target)) ? -1 : ::write(fd, data, size);
    }
    static int rename(const char *from, const char *to)
    {
        return refused(inside(from) || inside(to)) ? -1 : ::rename(from, to);
    }
    static int unlink(const char *path) { return refused(inside(path)) ? -1 : ::unlink(path); }
};
