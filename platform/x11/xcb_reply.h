#pragma once

#include <cstdlib>
#include <memory>

namespace platform {

// The X library hands each reply, error and event over in memory of its own allocation,
// for the caller to free.
struct XcbFree {
    void operator()(void *p) const noexcept { std::free(p); }
};

// Owns one reply, error or event of an X connection and frees it when it goes.
template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;

} // namespace platform
