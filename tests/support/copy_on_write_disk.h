#pragma once

// A copy-on-write file system for the tests of what must still be written on a full disk.

#include "tests/support/run_tool.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

// A small btrfs of its own, mounted from a file in a temporary folder; unmounted and gone
// with this object, whatever the test did meanwhile. Needs root and the btrfs tools.
class CopyOnWriteDisk {
public:
    CopyOnWriteDisk()
    {
        if (::geteuid() != 0) {
            missing_ = "root, to mount a disk";
            return;
        }
        const QStringList system = {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};
        const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.btrfs"), system);
        const QString mount = QStandardPaths::findExecutable(QStringLiteral("mount"));
        if (mkfs.isEmpty() || mount.isEmpty()) {
            missing_ = "mkfs.btrfs and mount";
            return;
        }
        const QString image = base_.filePath(QStringLiteral("disk.img"));
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(128) << 20)) {
            missing_ = "room for the disk's image";
            return;
        }
        file.close();
        folder_ = base_.filePath(QStringLiteral("mounted"));
        QDir().mkpath(folder_);
        if (runTool(mkfs, {QStringLiteral("-q"), QStringLiteral("-f"), image}) != 0
            || runTool(mount, {QStringLiteral("-o"), QStringLiteral("loop"), QStringLiteral("-t"),
                               QStringLiteral("btrfs"), image, folder_})
                   != 0) {
            missing_ = "a btrfs loop mount";
            return;
        }
        mounted_ = true;
    }
    ~CopyOnWriteDisk()
    {
        if (mounted_)
            runTool(QStringLiteral("umount"), {QStringLiteral("-l"), folder_});
    }
    CopyOnWriteDisk(const CopyOnWriteDisk &) = delete;
    CopyOnWriteDisk &operator=(const CopyOnWriteDisk &) = delete;

    // What the machine lacks for the disk; empty once it is mounted.
    const char *missing() const { return missing_; }
    const QString &folder() const { return folder_; }

    // Writes a file until the disk refuses it: a page of data more fits nowhere.
    void fill() const
    {
        const int fd = ::open(QFile::encodeName(folder_ + QStringLiteral("/filler")).constData(),
                              O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray chunk(1 << 20, 'x');
        for (qsizetype size = chunk.size(); size > 0; size /= 2)
            while (::write(fd, chunk.constData(), size_t(size)) == ssize_t(size)) {
            }
        ::fsync(fd);
        ::close(fd);
        const int probe = ::open(QFile::encodeName(folder_ + QStringLiteral("/probe")).constData(),
                                 O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(probe, 0);
        const QByteArray page(4096, 'p');
        const bool written =
            ::write(probe, page.constData(), size_t(page.size())) == page.size() && ::fsync(probe) == 0;
        ::close(probe);
        ::unlink(QFile::encodeName(folder_ + QStringLiteral("/probe")).constData());
        ASSERT_FALSE(written) << "the disk is full";
    }

    // A subvolume of the disk, made empty, so it can be snapshot as a whole; empty when the
    // btrfs tool is missing or refuses.
    QString subvolume(const QString &name) const
    {
        const QString path = folder_ + QLatin1Char('/') + name;
        return runTool(btrfs(), {QStringLiteral("subvolume"), QStringLiteral("create"), path}) == 0 ? path : QString();
    }
    // A read-only snapshot of the subvolume, as snapshot tools take them: it shares every
    // block its files have now, so writing one of them in place needs new space.
    bool snapshot(const QString &subvolume, const QString &name) const
    {
        return runTool(btrfs(), {QStringLiteral("subvolume"), QStringLiteral("snapshot"), QStringLiteral("-r"),
                                 subvolume, folder_ + QLatin1Char('/') + name})
               == 0;
    }
    bool deleteSnapshot(const QString &name) const
    {
        return runTool(btrfs(),
                       {QStringLiteral("subvolume"), QStringLiteral("delete"), folder_ + QLatin1Char('/') + name})
               == 0;
    }

    // Gives the disk's room back: the filler goes, and the space it held is free once the
    // file system has written that down.
    void free() const
    {
        QFile::remove(folder_ + QStringLiteral("/filler"));
        ::sync();
    }

private:
    static QString btrfs()
    {
        const QString found = QStandardPaths::findExecutable(
            QStringLiteral("btrfs"),
            {QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/bin")});
        return found.isEmpty() ? QStringLiteral("btrfs") : found;
    }

    QTemporaryDir base_;
    QString folder_;
    const char *missing_ = nullptr;
    bool mounted_ = false;
};
