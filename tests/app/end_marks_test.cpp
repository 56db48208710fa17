// The end marks kept outside the data folder: where they may go, which of them are taken as a
// session's end, what a write of one that was cut short leaves behind, and the start that
// clears it.

#include "app/engine/end_marks.h"
#include "core/data_files.h"
#include "core/durable_file.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/environment_value.h"
#include "tests/support/session_records.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool hasRuntimePlace(const QList<EndMarks::Place> &places)
{
    return std::any_of(places.begin(), places.end(), [](const EndMarks::Place &p) { return !p.lasting; });
}

} // namespace

// A runtime folder is used only when it is a folder of the user's own: marks hold goals and
// reasons, and a folder someone else owns could let that someone read or swap them.
TEST(EndMarksPlaces, TakesOnlyTheUsersOwnRuntimeFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString own = root.filePath(QStringLiteral("own"));
    const QString others = root.filePath(QStringLiteral("others"));
    const QString file = root.filePath(QStringLiteral("file"));
    ASSERT_TRUE(QDir().mkdir(own));
    ASSERT_TRUE(QDir().mkdir(others));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Another user's folder: one made here and given away where the test may do so, else the
    // file system's root, which the system owns.
    QString notOwn = others;
    if (::getuid() == 0)
        ASSERT_EQ(::chown(QFile::encodeName(others).constData(), 65534, 65534), 0);
    else
        notOwn = QDir::rootPath();
    ASSERT_NE(QFileInfo(notOwn).ownerId(), ::getuid());

    struct Case {
        const char *what;
        QString runtime;
        bool taken;
    };
    const Case cases[] = {
        {"the user's own folder", own, true},
        {"another user's folder", notOwn, false},
        {"a file", file, false},
        {"a folder that is not there", root.filePath(QStringLiteral("gone")), false},
        {"a relative path", QStringLiteral("own"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const EnvironmentValue runtime("XDG_RUNTIME_DIR", c.runtime.toUtf8());
        const EnvironmentValue state("XDG_STATE_HOME", root.filePath(QStringLiteral("state")).toUtf8());
        const QList<EndMarks::Place> places = EndMarks::defaultPlaces(root.filePath(QStringLiteral("data")));
        EXPECT_EQ(hasRuntimePlace(places), c.taken);
        for (const EndMarks::Place &place : places)
            if (!place.lasting)
                EXPECT_TRUE(place.folder.startsWith(c.runtime + QStringLiteral("/sorvanel-")))
                    << place.folder.toStdString();
    }
}

// A mark is taken only under its own session's name: one whose file names another session
// (a stray copy, a rename) says nothing of how either ended and goes.
TEST(EndMarksFound, TakesAMarkOnlyUnderItsOwnSessionsName)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    FakeClock clock;
    EndMarks marks({{root.filePath(QStringLiteral("state")), true}, {root.filePath(QStringLiteral("runtime")), false}},
                   clock);
    const SessionRecord kept = testRecords::record(QStringLiteral("Writing"), 800'000'000.0);
    const SessionRecord stray = testRecords::record(QStringLiteral("Reading"), 800'010'000.0);
    const QUuid other = QUuid::createUuid();
    ASSERT_EQ(marks.keep(kept).paths.size(), 2);
    const EndMarks::Kept strayKept = marks.keep(stray);
    ASSERT_EQ(strayKept.paths.size(), 2);
    // The stray's mark in the lasting place now bears another session's name.
    const QString misnamed = QFileInfo(strayKept.paths.first()).dir().filePath(dataFile::endedSessionRoom(other));
    ASSERT_TRUE(QFile::rename(strayKept.paths.first(), misnamed));
    // And in the runtime place it bears the kept session's name, which is found first there.
    const QString runtimeKept = QFileInfo(strayKept.paths.last()).dir().filePath(dataFile::endedSessionRoom(kept.id));
    ASSERT_TRUE(QFile::remove(runtimeKept));
    ASSERT_TRUE(QFile::rename(strayKept.paths.last(), runtimeKept));

    const QList<EndMarks::Mark> found = marks.found();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().record, kept);
    EXPECT_FALSE(marks.holds(other));
    EXPECT_FALSE(marks.holds(stray.id));
    EXPECT_FALSE(QFileInfo::exists(misnamed));
    EXPECT_FALSE(QFileInfo::exists(runtimeKept));
}

namespace end_marks_test {
namespace {

// Sets a file's last change `ago` seconds back, as if it had lain there since.
void ageFile(const QString &path, qint64 ago)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ago), QFileDevice::FileModificationTime));
}

void lay(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

class EndMarksTest : public ::testing::Test {
protected:
    QString state() const { return dir.filePath(QStringLiteral("state")); }
    QString runtime() const { return dir.filePath(QStringLiteral("runtime")); }
    // A place that no mark was ever written to.
    QString unused() const { return dir.filePath(QStringLiteral("unused")); }
    QList<EndMarks::Place> places() const { return {{state(), true}, {runtime(), false}, {unused(), true}}; }

    QTemporaryDir dir;
    FakeClock clock;
};

// A kill while the state folder's mark is written leaves the mark's new file there, and no
// later start removed it. The next start now does, once it has lain there longer than any
// write takes, in every place; a whole mark, a write that may be under way now and files
// that are no mark's stay.
TEST_F(EndMarksTest, TheNewFileOfAMarkCutShortByAKillGoesAtTheNextStart)
{
    const SessionRecord whole = testRecords::record(QStringLiteral("Reading"), 800'000'000.0, 1500, 2, 1,
                                                    QStringLiteral("draft"), QStringLiteral("the building is shut"));
    const SessionRecord cut = testRecords::record(QStringLiteral("Writing"), 800'010'000.0, 3000, std::nullopt, 0,
                                                  QStringLiteral("chapter two"), QStringLiteral("a call came"));
    ASSERT_EQ(EndMarks(places(), clock).keep(whole).paths.size(), 3);
    QDir(unused()).removeRecursively();

    // Killed half way through the first write of the next mark: the state folder's.
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        durableFile::systemCalls().write = [](int fd, const void *data, size_t size) -> ssize_t {
            if (::write(fd, data, size / 2) >= 0)
                ::kill(::getpid(), SIGKILL);
            ::_exit(2);
        };
        EndMarks(places(), clock).keep(cut);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer was killed in its write";
    const QString cutName = dataFile::endedSessionRoom(cut.id);
    const QStringList left = QDir(state()).entryList({cutName + QStringLiteral(".*")}, QDir::Files);
    ASSERT_EQ(left.size(), 1) << "the cut write left its new file";
    EXPECT_FALSE(QFile::exists(state() + QLatin1Char('/') + cutName));

    // What else lies in the places: an older cut write in the runtime folder, one being
    // written now, and files that are not new files of a mark.
    const QString older = runtime() + QLatin1Char('/') + cutName + QStringLiteral(".Zz09aB");
    const QString underWay =
        state() + QLatin1Char('/') + dataFile::endedSessionRoom(QUuid::createUuid()) + QStringLiteral(".Fresh1");
    const QStringList others{
        state() + QStringLiteral("/notes.txt.Ab12Cd"),
        state() + QStringLiteral("/events.log.Ab12Cd"),
        state() + QLatin1Char('/') + dataFile::endedSessionRoom(whole.id)
            + QStringLiteral(".unreadable-20260301T091502Z"),
    };
    lay(older, QByteArray(5 * 1024, '['));
    lay(underWay, QByteArray(5 * 1024, '['));
    for (const QString &path : others)
        lay(path, QByteArrayLiteral("[]"));
    for (const QString &path : QStringList{state() + QLatin1Char('/') + left.first(), older} + others)
        ageFile(path, 10 * 60);

    // The next start, minutes later.
    EndMarks next(places(), clock);
    EXPECT_EQ(next.removeStaleTemporaries(), 2);
    EXPECT_EQ(QDir(state()).entryList({cutName + QStringLiteral(".*")}, QDir::Files), QStringList{});
    EXPECT_FALSE(QFile::exists(older));
    EXPECT_TRUE(QFile::exists(underWay)) << "a write may be under way";
    for (const QString &path : others)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    EXPECT_FALSE(QFileInfo::exists(unused())) << "a place is made only for a mark";
    const QList<EndMarks::Mark> found = next.found();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().record, whole);
    EXPECT_TRUE(next.holds(whole.id));
    EXPECT_FALSE(next.holds(cut.id));
}

} // namespace end_marks_test
