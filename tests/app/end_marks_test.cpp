// The end marks kept outside the data folder: where they may go, and which of them are taken
// as a session's end.

#include "app/engine/end_marks.h"
#include "core/data_files.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/environment_value.h"
#include "tests/support/session_records.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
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
