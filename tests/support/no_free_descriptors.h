#pragma once

// A way to make the disk refuse a save while a test runs; it binds root as well.

#include <sys/resource.h>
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
