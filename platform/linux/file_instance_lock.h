#pragma once

#include "platform/instance_lock.h"

#include <QString>

namespace platform {

// The lock file's name inside the data folder.
inline constexpr const char *instanceLockFileName = "instance.lock";

// An exclusive flock on a file in the data folder. The descriptor is closed on exec, so
// programs started from here never inherit the lock; the kernel drops it when the process
// ends in any way, so a stale file never blocks a new start.
class FileInstanceLock final : public InstanceLock {
public:
    explicit FileInstanceLock(const QString &path);
    ~FileInstanceLock() override;

    // Something other than a regular file in the lock's place (a link, a folder) is moved
    // aside as NAME.unreadable-STAMP and a new lock file made. When the lock still cannot be
    // opened (an unusable folder) the answer is `unavailable`, never `held`.
    Attempt tryLock() override;
    bool isHeld() const override { return fd_ >= 0; }
    void unlock() override;
    Attempt reclaim() override;

    QString path() const { return path_; }

private:
    // The lock file, with whatever was in its place set aside first; -1 when it cannot be had.
    int openReplacingOddEntry();
    // An exclusive lock on `fd`, or why not; `fd` is closed unless it is held.
    static Attempt lockExclusively(int fd);

    QString path_;
    int fd_ = -1;
};

} // namespace platform
