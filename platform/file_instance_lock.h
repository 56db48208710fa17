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

    // False only when another process holds the lock. A lock file that cannot be opened
    // (unwritable folder, a symbolic link in its place) is no reason to refuse to start: the
    // answer is then true, with isHeld() false.
    bool tryLock() override;
    bool isHeld() const override { return fd_ >= 0; }
    void unlock() override;

    QString path() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
};

} // namespace platform
