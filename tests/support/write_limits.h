#pragma once

// Ways to make the disk refuse a save while a test runs, each binding root as well.

#include "core/durable_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// While it lives, the process cannot open another descriptor: every open fails, whatever
// the rights of the user (root included).
class NoFreeDescriptors {
public:
    NoFreeDescriptors()
    {
        getrlimit(RLIMIT_NOFILE, &saved_);
        // New descriptors take the lowest free number; below it every one is taken.
        const int lowestFree = ::dup(0);
        ::close(lowestFree);
        rlimit tight = saved_;
        tight.rlim_cur = rlim_t(lowestFree);
        setrlimit(RLIMIT_NOFILE, &tight);
    }
    ~NoFreeDescriptors() { setrlimit(RLIMIT_NOFILE, &saved_); }
    NoFreeDescriptors(const NoFreeDescriptors &) = delete;
    NoFreeDescriptors &operator=(const NoFreeDescriptors &) = delete;

private:
    rlimit saved_{};
};

// While it lives, no file of the process grows beyond `bytes`: a write that would pass it
// fails as on a full disk (the signal that would end the process is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit tight = saved_;
        tight.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &tight);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

// While it lives, the data writer's writes meet a full disk that keeps the blocks its files
// hold: a write within a file's size goes through, one that would make the file bigger fails
// with ENOSPC, as on a full disk that writes in place.
class FullDisk {
public:
    FullDisk() { durableFile::systemCalls().write = &write; }
    ~FullDisk() { durableFile::systemCalls() = durableFile::realSystemCalls(); }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    static ssize_t write(int fd, const void *data, size_t size)
    {
        struct stat st {};
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (at < 0 || ::fstat(fd, &st) != 0 || at + off_t(size) > st.st_size) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, size);
    }
};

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
