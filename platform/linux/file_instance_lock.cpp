#include "platform/linux/file_instance_lock.h"

#include "platform/linux/lock_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr int kAttempts = 10;
constexpr useconds_t kRetryMicroseconds = 25'000;
} // namespace

FileInstanceLock::FileInstanceLock(const QString &path) : path_(path) {}

FileInstanceLock::~FileInstanceLock()
{
    unlock();
}

FileInstanceLock::Attempt FileInstanceLock::tryLock()
{
    if (fd_ >= 0)
        return Attempt::held;
    const int fd = openReplacingOddEntry();
    if (fd < 0)
        return Attempt::unavailable;
    const Attempt attempt = lockExclusively(fd);
    if (attempt == Attempt::held)
        fd_ = fd;
    return attempt;
}

FileInstanceLock::Attempt FileInstanceLock::reclaim()
{
    if (fd_ < 0)
        return tryLock();
    if (lockFile::isStillAt(fd_, QFile::encodeName(path_).constData()))
        return Attempt::held;
    // Deleted or replaced: whoever looks now finds the file at the path, so that is the one
    // to hold. The old one stays held until the new one is.
    const int fd = openReplacingOddEntry();
    if (fd < 0)
        return Attempt::unavailable;
    const Attempt attempt = lockExclusively(fd);
    if (attempt == Attempt::held) {
        ::close(fd_);
        fd_ = fd;
    }
    return attempt;
}

FileInstanceLock::Attempt FileInstanceLock::lockExclusively(int fd)
{
    // The guard looks at the lock by taking it shared for an instant; a start that meets
    // such a look tries again instead of taking the guard for another instance.
    for (int attempt = 0;; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return Attempt::held;
        const bool busy = errno == EWOULDBLOCK;
        if (!busy || attempt + 1 >= kAttempts) {
            ::close(fd);
            return busy ? Attempt::heldElsewhere : Attempt::unavailable;
        }
        ::usleep(kRetryMicroseconds);
    }
}

int FileInstanceLock::openReplacingOddEntry()
{
    const QByteArray native = QFile::encodeName(path_);
    const int fd = lockFile::open(native.constData());
    if (fd >= 0)
        return fd;
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || S_ISREG(st.st_mode))
        return -1; // no folder, no rights: nothing to set aside
    // Two starts may meet here: the one that holds the folder's own lock sets the entry
    // aside and makes the file, the other then finds a regular file in place and never
    // moves it, so both end up looking at the same lock.
    const QByteArray folder = QFile::encodeName(QFileInfo(path_).absolutePath());
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0 || ::flock(folderFd, LOCK_EX) != 0) {
        if (folderFd >= 0)
            ::close(folderFd);
        return -1;
    }
    if (::lstat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        const QString base = path_ + QStringLiteral(".unreadable-")
                             + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        QString target = base;
        struct stat taken {};
        for (int n = 2; ::lstat(QFile::encodeName(target).constData(), &taken) == 0; ++n)
            target = base + QLatin1Char('-') + QString::number(n);
        ::rename(native.constData(), QFile::encodeName(target).constData());
    }
    const int reopened = lockFile::open(native.constData());
    ::close(folderFd);
    return reopened;
}

void FileInstanceLock::unlock()
{
    if (fd_ < 0)
        return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

} // namespace platform
