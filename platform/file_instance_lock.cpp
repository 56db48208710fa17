#include "platform/file_instance_lock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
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

bool FileInstanceLock::tryLock()
{
    if (fd_ >= 0)
        return true;
    const QByteArray native = QFile::encodeName(path_);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return true; // unusable lock file: no other instance can be seen holding it
    // The guard looks at the lock by taking it shared for an instant; a start that meets
    // such a look tries again instead of taking the guard for another instance.
    for (int attempt = 0;; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            break;
        const bool busy = errno == EWOULDBLOCK;
        if (!busy || attempt + 1 >= kAttempts) {
            ::close(fd);
            return !busy;
        }
        ::usleep(kRetryMicroseconds);
    }
    fd_ = fd;
    return true;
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
