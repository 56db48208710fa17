#pragma once

// A way to make the disk refuse a save while a test runs; it binds root as well.

#include "core/durable_file.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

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
