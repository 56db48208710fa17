#pragma once

// How the program and its guard open the instance lock, so that both judge the same file
// the same way. Plain POSIX: the guard links nothing else.

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::lockFile {

// The lock file ready for flock, created (0600) when missing. A link in its place is never
// followed, and anything but a regular file is refused: -1, with errno saying why. flock
// needs no write access, so a read-only lock file serves as well as any.
inline int open(const char *path)
{
    const int fd = ::open(path, O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// True when the same file (device and inode) is at `path` as behind `fd`.
inline bool isStillAt(int fd, const char *path)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path, &named) == 0 && open.st_dev == named.st_dev
           && open.st_ino == named.st_ino;
}

} // namespace platform::lockFile
