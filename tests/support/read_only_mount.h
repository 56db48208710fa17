#pragma once

// A folder mounted read-only over itself, as a read-only bind mount of a data folder is.

#include "tests/support/run_tool.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <unistd.h>
#include <utility>

// While it lives, nothing in the folder can be changed, by anyone (root included); the mount
// goes with it, whatever the test did meanwhile. Needs root and the mount tools.
class ReadOnlyMount {
public:
    explicit ReadOnlyMount(const QString &folder) : folder_(folder)
    {
        if (::geteuid() != 0) {
            missing_ = "root, to mount a folder";
            return;
        }
        if (QStandardPaths::findExecutable(QStringLiteral("mount")).isEmpty()) {
            missing_ = "mount";
            return;
        }
        if (runTool(QStringLiteral("mount"), {QStringLiteral("--bind"), folder_, folder_}) != 0) {
            missing_ = "a bind mount";
            return;
        }
        mounted_ = true;
        if (runTool(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), folder_}) != 0)
            missing_ = "a read-only remount";
    }
    ~ReadOnlyMount() { end(); }
    ReadOnlyMount(const ReadOnlyMount &) = delete;
    ReadOnlyMount &operator=(const ReadOnlyMount &) = delete;

    // What the machine lacks for the mount; empty once the folder is read-only.
    const char *missing() const { return missing_; }

    // The folder can be written again.
    void end()
    {
        if (std::exchange(mounted_, false))
            runTool(QStringLiteral("umount"), {QStringLiteral("-l"), folder_});
    }

private:
    QString folder_;
    const char *missing_ = nullptr;
    bool mounted_ = false;
};
