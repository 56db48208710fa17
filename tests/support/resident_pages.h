#pragma once

#include <QImage>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace residentPages {

// The share of a picture's memory pages the system has mapped in, from 0 to 1; -1 where it
// cannot tell.
inline double share(const QImage &picture)
{
    if (picture.isNull())
        return -1;
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    const auto begin = quintptr(picture.constBits());
    const auto first = begin & ~(page - 1);
    const std::size_t length = begin - first + std::size_t(picture.sizeInBytes());
    std::vector<unsigned char> in((length + page - 1) / page);
    if (mincore(reinterpret_cast<void *>(first), length, in.data()) != 0)
        return -1;
    std::size_t resident = 0;
    for (unsigned char flags : in)
        resident += flags & 1;
    return double(resident) / double(in.size());
}

} // namespace residentPages
