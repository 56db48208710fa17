// The durable writer's checks, each put to the test alone: a fault in one system call's
// answer that no other check would notice.
#include "core/durable_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// What the faulty calls do; one case at a time, reset before each.
struct Fault {
    // The answer of every write after the bytes it names went to the file: -1 with EIO, 0,
    // or the full size when only `landed` bytes of it went.
    enum class Write { none, failAfterLanding, zeroAfterLanding, claimFull, halfEachTime } write = Write::none;
    bool syncFails = false;
    // The close reports EIO after it closed the file.
    bool closeFails = false;
};
Fault fault;

ssize_t faultyWrite(int fd, const void *data, size_t size)
{
    switch (fault.write) {
    case Fault::Write::none: return ::write(fd, data, size);
    case Fault::Write::failAfterLanding:
        // The bytes are in the file, yet the call reports the error (a late refusal).
        if (::write(fd, data, size) < 0)
            return -1;
        errno = EIO;
        return -1;
    case Fault::Write::zeroAfterLanding: return ::write(fd, data, size) < 0 ? -1 : 0;
    case Fault::Write::claimFull: {
        // Only half goes to the file, and the whole is claimed.
        const ssize_t n = ::write(fd, data, size / 2);
        return n < 0 ? -1 : ssize_t(size);
    }
    case Fault::Write::halfEachTime: return ::write(fd, data, size > 1 ? size / 2 : size);
    }
    return -1;
}

int faultySync(int fd)
{
    if (fault.syncFails) {
        errno = EIO;
        return -1;
    }
    return ::fdatasync(fd);
}

int faultyClose(int fd)
{
    const int closed = ::close(fd);
    if (fault.closeFails) {
        errno = EIO;
        return -1;
    }
    return closed;
}

class DurableFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fault = {};
        durableFile::systemCalls() = {faultyWrite, faultySync, faultyClose, ::rename, ::unlink, ::fsync};
        path = dir.filePath(QStringLiteral("data.json"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kOld);
    }
    void TearDown() override { durableFile::systemCalls() = durableFile::realSystemCalls(); }

    QByteArray contents() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    static inline const QByteArray kOld = QByteArrayLiteral("[\"old\"]");
    QTemporaryDir dir;
    QString path;
};

// Each fault fails a whole replace, which leaves the old file alone, and a write in place
// (the room of a session's record), which has no old file to keep but must not claim a
// write the disk may not hold.
TEST_F(DurableFileTest, EachFaultFailsTheSaveAndLeavesTheOldFileAlone)
{
    const struct {
        const char *name;
        Fault fault;
        bool replaceFails;
        bool overwriteFails;
    } cases[] = {
        {"sync reports EIO", {.syncFails = true}, true, true},
        // Only the write loop's own check sees these: the file holds every byte.
        {"write fails after its bytes landed", {.write = Fault::Write::failAfterLanding}, true, true},
        {"write returns zero after its bytes landed", {.write = Fault::Write::zeroAfterLanding}, true, true},
        // Only the size check sees this one: every write claims to be whole. A write in
        // place keeps the file's size, so no check of its own can see it.
        {"write claims more than it wrote", {.write = Fault::Write::claimFull}, true, false},
        // A replaced file is in place before its close (below); a file written in place is
        // only written once its close succeeded.
        {"close reports EIO", {.closeFails = true}, false, true},
    };
    const QByteArray bytes(100'000, 'n');
    const QString room = dir.filePath(QStringLiteral("room.json"));
    {
        QFile f(room);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(200'000, ' '));
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fault = c.fault;
        EXPECT_EQ(durableFile::replace(path, bytes), !c.replaceFails);
        EXPECT_EQ(durableFile::overwrite(room, bytes), !c.overwriteFails);
        fault = {};
        if (c.replaceFails) {
            EXPECT_EQ(contents(), kOld);
        } else {
            EXPECT_EQ(contents(), bytes);
            ASSERT_TRUE(QFile::remove(path));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(kOld);
        }
        EXPECT_EQ(files(), (QStringList{QStringLiteral("data.json"), QStringLiteral("room.json")}))
            << "the new file is removed";
    }
    EXPECT_TRUE(durableFile::replace(path, bytes));
    EXPECT_EQ(contents(), bytes);
    EXPECT_TRUE(durableFile::overwrite(room, bytes));
}

// Once the sync has answered, the new file is renamed into place while it is still open:
// never does it stand under its temporary name with nobody holding it, and a close that
// reports an error afterwards takes nothing back.
TEST_F(DurableFileTest, TheNewFileIsInPlaceBeforeItIsClosed)
{
    static QString target;
    static QStringList filesAtClose;
    target = path;
    filesAtClose.clear();
    durableFile::systemCalls().close = [](int fd) {
        filesAtClose = QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden);
        ::close(fd);
        errno = EIO;
        return -1;
    };
    const QByteArray bytes(10'000, 'n');
    EXPECT_TRUE(durableFile::replace(path, bytes));
    EXPECT_EQ(filesAtClose, QStringList{QStringLiteral("data.json")});
    EXPECT_EQ(contents(), bytes);
    EXPECT_EQ(files(), QStringList{QStringLiteral("data.json")});
}

// A rename lasts only once its folder is synced: after the new file is in place, the folder
// that holds it is synced, else a crash soon after may bring the old file back.
TEST_F(DurableFileTest, TheFolderIsSyncedAfterTheNewFileIsInPlace)
{
    struct Sync {
        QString what;
        QByteArray contents;
    };
    static QList<Sync> syncs;
    static QString target;
    syncs.clear();
    target = path;
    durableFile::systemCalls().fsync = [](int fd) {
        const QString what = QFileInfo(QStringLiteral("/proc/self/fd/") + QString::number(fd)).symLinkTarget();
        QFile f(target);
        syncs.append({what, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray()});
        return ::fsync(fd);
    };
    const QByteArray bytes(10'000, 'n');
    ASSERT_TRUE(durableFile::replace(path, bytes));
    const QString folder = QFileInfo(QFileInfo(path).path()).canonicalFilePath();
    const auto folderSync = std::find_if(syncs.begin(), syncs.end(), [&](const Sync &s) { return s.what == folder; });
    ASSERT_NE(folderSync, syncs.end()) << "the folder was never synced";
    EXPECT_EQ(folderSync->contents, bytes) << "the folder was synced before the rename";

    // A failed save renames nothing, so it has no folder to sync.
    syncs.clear();
    fault.syncFails = true;
    EXPECT_FALSE(durableFile::replace(path, QByteArray(10, 'x')));
    EXPECT_TRUE(syncs.isEmpty());
}

// Short writes are the disk's right: the loop goes on until every byte is written.
TEST_F(DurableFileTest, ShortWritesAreContinuedToTheLastByte)
{
    fault.write = Fault::Write::halfEachTime;
    QByteArray bytes;
    for (int i = 0; i < 5000; ++i)
        bytes += QByteArray::number(i) + ',';
    ASSERT_TRUE(durableFile::replace(path, bytes));
    EXPECT_EQ(contents(), bytes);

    const QString log = dir.filePath(QStringLiteral("events.log"));
    const int fd = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(durableFile::writeAll(fd, bytes));
    ::close(fd);
    QFile written(log);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), bytes);
}

TEST_F(DurableFileTest, AFailedOrZeroWriteFailsTheWriteLoop)
{
    const QString log = dir.filePath(QStringLiteral("events.log"));
    for (const auto w : {Fault::Write::failAfterLanding, Fault::Write::zeroAfterLanding}) {
        fault.write = w;
        const int fd = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        EXPECT_FALSE(durableFile::writeAll(fd, QByteArrayLiteral("a line\n"))) << int(w);
        ::close(fd);
    }
}

} // namespace
