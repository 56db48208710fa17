// A data folder that refuses every change when a session ends early: the end is noted outside
// it, and the session is recorded once the folder takes writes again.

#include "tests/app/resume_fixture.h"
#include "tests/support/read_only_folder.h"
#include "tests/support/read_only_mount.h"

#include <QDir>
#include <optional>
#include <string>

using namespace engine_test;

namespace {

// How the data folder refuses every change while a test runs.
enum class Refusal { faultInjected, readOnlyMount };

class ReadOnlyDataTest : public ResumeTest, public ::testing::WithParamInterface<Refusal> {
protected:
    // Makes the data folder read-only until `writable()`; false (with the test skipped) where
    // the machine cannot.
    bool readOnly()
    {
        if (GetParam() == Refusal::faultInjected) {
            injected_.emplace(dir.path());
            return true;
        }
        mount_.emplace(dir.path());
        if (mount_->missing()) {
            const std::string missing = mount_->missing();
            mount_.reset();
            [&] { GTEST_SKIP() << "needs " << missing; }();
            return false;
        }
        return true;
    }
    void writable()
    {
        injected_.reset();
        mount_.reset();
    }
    void TearDown() override { writable(); }

    std::optional<ReadOnlyFolder> injected_;
    std::optional<ReadOnlyMount> mount_;
};

} // namespace

// With the data folder read-only (a read-only bind mount) an early end can write nothing
// there: neither the record nor its room, and the session's file cannot be renamed aside.
// Its end is noted outside the data folder, so the session never runs again, and the user is
// told what is true; once the folder takes writes again, the session is recorded, with its
// reason, and nothing of it is left.
TEST_P(ReadOnlyDataTest, AnEndedSessionNeverRunsAgainAndIsRecordedOnceTheFolderTakesWrites)
{
    const QString reason = QStringLiteral("the building is being evacuated");
    const struct {
        const char *name;
        QList<EndMarks::Place> places;
        DataNotice::Kind told;
    } cases[] = {
        {"a lasting place and the runtime folder", endMarkPlaces, DataNotice::Kind::sessionEndKeptOutside},
        {"the runtime folder alone", {endMarkPlaces.last()}, DataNotice::Kind::sessionEndKeptUntilRestart},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startOverNotingEndsIn(c.places);
        relaunch();
        workspace.setApps({makeApp(kSelfPid, SessionController::selfBundleID())});
        startHidingMail();
        data->history();
        if (!readOnly())
            return;
        endEarly(10, reason);
        EXPECT_FALSE(workspace.app(20)->isHidden);
        EXPECT_TRUE(sessionFileExists()) << "the folder keeps it";
        ASSERT_FALSE(marks().isEmpty()) << "its end is noted outside the data folder";
        QList<DataNotice> told = data->takeNotices();
        ASSERT_FALSE(told.isEmpty());
        EXPECT_EQ(told.last().kind, c.told);
        EXPECT_EQ(told.last().keptAs, marks().first()) << "the note names where the end is";
        EXPECT_TRUE(data->lostFiles().isEmpty()) << "a quit now costs nothing";

        // Two starts while the folder is still read-only: the session never runs again, and
        // what it hid stays in sight.
        for (int start = 0; start < 2; ++start) {
            data->dropUnsaved();
            workspace.hide(*workspace.app(20)); // as the desktop restores it at the next login
            relaunch();
            EXPECT_FALSE(engine->resumeIfNeeded());
            EXPECT_FALSE(engine->isActive());
            EXPECT_TRUE(began.isEmpty());
            EXPECT_FALSE(watchdog.installed);
            EXPECT_FALSE(workspace.app(20)->isHidden);
            runTo(40 * kMin);
            EXPECT_FALSE(workspace.app(20)->isHidden);
            EXPECT_TRUE(data->lostFiles().isEmpty());
        }

        // The folder takes writes again: the next start records the session once.
        data->dropUnsaved();
        writable();
        relaunch();
        EXPECT_FALSE(engine->resumeIfNeeded());
        EXPECT_FALSE(engine->isActive());
        const auto saved = store->load<QList<SessionRecord>>(dataFile::history());
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->size(), 1);
        EXPECT_EQ(saved->first().outcome, SessionOutcome::aborted);
        EXPECT_EQ(saved->first().endedAt, kT0 + 20 * kMin);
        EXPECT_EQ(saved->first().intent, QStringLiteral("draft"));
        EXPECT_EQ(saved->first().exitReason, reason);
        EXPECT_EQ(toldKinds(), QList<DataNotice::Kind>{});
        EXPECT_FALSE(sessionFileExists());
        EXPECT_EQ(store->names(QStringLiteral("*")), QStringList({dataFile::eventsLog(), dataFile::history()}));
        EXPECT_EQ(marks(), QStringList{});
        relaunch();
        EXPECT_FALSE(engine->resumeIfNeeded());
        EXPECT_EQ(store->load<QList<SessionRecord>>(dataFile::history())->size(), 1);
    }
}

// With nowhere at all to note the end, the user hears the truth: the session runs again if
// the program ends before the folder takes writes. While it runs on, the history's retry
// records the session as soon as the folder takes writes, and its file goes.
TEST_P(ReadOnlyDataTest, AnEndNotedNowhereIsToldAsSuchAndRecordedOnceTheFolderTakesWrites)
{
    endMarkPlaces = {};
    relaunch();
    startHidingMail();
    data->history();
    if (!readOnly())
        return;
    endEarly(10, QStringLiteral("the building is being evacuated"));
    QList<DataNotice> told = data->takeNotices();
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last().kind, DataNotice::Kind::sessionEndNotKept);
    EXPECT_EQ(data->lostFiles(), QStringList{dataFile::history()}) << "a quit now loses the end";

    writable();
    data->retryUnsaved();
    EXPECT_FALSE(data->hasUnsaved());
    EXPECT_FALSE(sessionFileExists());
    relaunch();
    EXPECT_FALSE(engine->resumeIfNeeded());
    EXPECT_FALSE(engine->isActive());
    ASSERT_EQ(store->load<QList<SessionRecord>>(dataFile::history())->size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Refusals, ReadOnlyDataTest, ::testing::Values(Refusal::faultInjected, Refusal::readOnlyMount),
                         [](const ::testing::TestParamInfo<Refusal> &info) {
                             return std::string(info.param == Refusal::faultInjected ? "FaultInjected"
                                                                                     : "ReadOnlyMount");
                         });
