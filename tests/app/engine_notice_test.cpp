// Which session the engine's notices about a lost or set-aside session name: the day and goal
// of the session as far as what is left of it tells them.

#include "app/data_notice.h"
#include "tests/app/engine_fixture.h"
#include "tests/app/resume_fixture.h"
#include "tests/support/read_only_folder.h"

#include <QDir>

using namespace engine_test;

namespace {

class SessionNoticeTest : public ResumeTest {
protected:
    // A new launch on the same folder, whose engine picks up what the last one left.
    void relaunchAndResume()
    {
        relaunch();
        EXPECT_FALSE(engine->resumeIfNeeded());
    }
    // The notices of one kind the data holds now.
    QList<DataNotice> told(DataNotice::Kind kind)
    {
        QList<DataNotice> found;
        for (const DataNotice &n : data->takeNotices())
            if (n.kind == kind)
                found.append(n);
        return found;
    }
};

} // namespace

// The room of the saved session is damaged: the notice names that session by its start and
// its goal, or its profile where no goal was typed, as the statistics name it.
TEST_F(SessionNoticeTest, ADamagedRoomOfTheSavedSessionNamesItsDayAndGoal)
{
    const struct {
        const char *name;
        QString intent;
        QString named;
    } cases[] = {
        {"with a goal", QStringLiteral("draft"), QStringLiteral("draft")},
        {"without one", QString(), QStringLiteral("Writing")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(store->directory()).removeRecursively();
        QDir().mkpath(dir.path());
        relaunchAndResume();
        data->takeNotices();
        clock.set(kT0 + 5 * kMin);
        engine->start(makeProfile(SessionMode::pomodoro, {kEditor}), c.intent);
        ASSERT_TRUE(engine->isActive());
        // A power cut in the middle of the session's end leaves its room half written.
        put(store->path(dataFile::endedSessionRoom(engine->session()->id)), "[{\"id\":");
        relaunchAndResume();
        const QList<DataNotice> notices = told(DataNotice::Kind::sessionNotRecorded);
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices.first().sessionDate, std::optional<Instant>(kT0 + 5 * kMin));
        EXPECT_EQ(notices.first().sessionGoal, c.named);
    }
}

// A file set aside for a session that cannot be read any more keeps only the day it ended, in
// its name: the notice names that day and no goal.
TEST_F(SessionNoticeTest, AnUnreadableSessionSetAsideNamesTheDayItsNameKeeps)
{
    const Instant endedAt = kT0 + 3 * 24 * 3600;
    put(store->path(dataFile::unrecordedSession(endedAt, QStringLiteral("aborted"))), "{\"startedAt\":");
    relaunchAndResume();
    const QList<DataNotice> notices = told(DataNotice::Kind::sessionNotRecorded);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first().sessionDate, std::optional<Instant>(endedAt));
    EXPECT_EQ(notices.first().sessionGoal, QString());
}

// The room of another session than the saved one is damaged: nothing tells which session it
// was, and the notice says no more than that.
TEST_F(SessionNoticeTest, ADamagedRoomOfAnUnknownSessionNamesNoSession)
{
    put(store->path(dataFile::endedSessionRoom(QUuid::createUuid())), "[{\"id\":");
    relaunchAndResume();
    const QList<DataNotice> notices = told(DataNotice::Kind::sessionNotRecorded);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first().sessionDate, std::nullopt);
    EXPECT_EQ(notices.first().sessionGoal, QString());
}

// With the data folder taking nothing, the end is noted outside it or nowhere: each notice
// names the session that ended by its start and goal.
TEST_F(SessionNoticeTest, AnEndKeptOutsideTheDataFolderNamesItsDayAndGoal)
{
    const struct {
        const char *name;
        QList<EndMarks::Place> places;
        DataNotice::Kind told;
    } cases[] = {
        {"noted where it lasts", endMarkPlaces, DataNotice::Kind::sessionEndKeptOutside},
        {"noted until a restart", {endMarkPlaces.last()}, DataNotice::Kind::sessionEndKeptUntilRestart},
        {"noted nowhere", {}, DataNotice::Kind::sessionEndNotKept},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startOverNotingEndsIn(c.places);
        relaunchAndResume();
        startAt0(makeProfile(SessionMode::pomodoro, {kEditor}), QStringLiteral("draft"));
        data->history();
        {
            ReadOnlyFolder readOnly(dir.path());
            clock.set(kT0 + 10 * kMin);
            engine->beginEmergencyExit();
            clock.advance(600);
            engine->confirmEmergencyExit(QStringLiteral("the building is being evacuated"));
            ASSERT_FALSE(engine->isActive());
        }
        const QList<DataNotice> notices = told(c.told);
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices.first().sessionDate, std::optional<Instant>(kT0));
        EXPECT_EQ(notices.first().sessionGoal, QStringLiteral("draft"));
        data->dropUnsaved();
    }
}
