#include "core/durable_file.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace durableFile {

namespace {

constexpr mode_t kPrivate = 0600;

// Makes the rename itself last; a folder that cannot be synced loses nothing already written.
void syncFolderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? path.left(slash) : QByteArray(slash == 0 ? "/" : ".");
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        systemCalls().fsync(fd);
        ::close(fd);
    }
}

// Marks an empty file to be written in place on a file system that copies on write. False
// only when the file system knows the mark and refuses it; one that does not know it
// writes in place anyway.
bool markWrittenInPlace(int fd)
{
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
        return errno == ENOTTY || errno == EOPNOTSUPP || errno == EINVAL;
    if (flags & FS_NOCOW_FL)
        return true;
    flags |= FS_NOCOW_FL;
    return ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0 || errno == ENOTTY || errno == EOPNOTSUPP || errno == EINVAL;
}

} // namespace

SystemCalls realSystemCalls()
{
    return {::write, ::fdatasync, ::close, ::rename, ::unlink, ::fsync};
}

SystemCalls &systemCalls()
{
    static SystemCalls calls = realSystemCalls();
    return calls;
}

bool writeAll(int fd, QByteArrayView bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = systemCalls().write(fd, bytes.data() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

bool replace(const QString &path, QByteArrayView bytes, Access access, Later later)
{
    const QByteArray target = QFile::encodeName(path);
    mode_t mode = kPrivate;
    struct stat old {};
    if (access == Access::keepOrPrivate && ::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & 07777;

    QByteArray temporary = target + ".XXXXXX";
    // Made owner-only and exclusively: nothing else can be reading or holding it.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat written {};
    const bool ok = (mode == kPrivate || ::fchmod(fd, mode) == 0)
                    && (later == Later::replaced || markWrittenInPlace(fd)) && writeAll(fd, bytes)
                    && systemCalls().fdatasync(fd) == 0 && ::fstat(fd, &written) == 0
                    && written.st_size == bytes.size();
    // Renamed while it is still open, so the new file never stands under its own name with
    // nobody holding it. Once the sync has answered, every byte is on the disk and a close
    // has nothing left to refuse: its answer changes nothing.
    const bool renamed = ok && systemCalls().rename(temporary.constData(), target.constData()) == 0;
    if (!renamed)
        ::unlink(temporary.constData());
    systemCalls().close(fd);
    if (!renamed)
        return false;
    syncFolderOf(target);
    return true;
}

void syncFolderOf(const QString &path)
{
    syncFolderOf(QFile::encodeName(path));
}

bool overwrite(const QString &path, QByteArrayView bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= bytes.size();
    if (ok) {
        QByteArray filled(qsizetype(st.st_size), ' ');
        std::copy(bytes.begin(), bytes.end(), filled.begin());
        ok = writeAll(fd, filled) && systemCalls().fdatasync(fd) == 0;
    }
    const bool closed = systemCalls().close(fd) == 0;
    return ok && closed;
}

} // namespace durableFile
