// What /proc tells of a process, and the starts of applications told apart by it.
#include "platform/linux/launched_apps.h"
#include "platform/linux/process_files.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using platform::LaunchedApps;

// One line in the form of /proc/<pid>/stat with the two fields expected from it. The name becomes
// part of the test's name, so it must be unique and made of letters, digits or underscores.
struct StatRow {
    const char *name;
    QByteArray line;
    QByteArray state;
    QByteArray parent;
};

class StatFieldsOf : public ::testing::TestWithParam<StatRow> {};

TEST_P(StatFieldsOf, TheFieldsStartAfterTheLastBracketOfTheCommandName)
{
    const QList<QByteArray> fields = platform::statFieldsOf(GetParam().line);
    // value() gives an empty array where the list is too short, so the rows without a usable line
    // are compared like the others instead of reading out of range.
    EXPECT_EQ(fields.value(0), GetParam().state);
    EXPECT_EQ(fields.value(1), GetParam().parent);
}

// In "42 (a) R 1 (b) S 23 42" the name is "a) R 1 (b". Stopping at the first closing bracket would
// give state R and parent 1; the last one gives S and 23.
INSTANTIATE_TEST_SUITE_P(Rows, StatFieldsOf,
                         ::testing::Values(StatRow{"Plain", "42 (bash) S 17 42 42 0 -1\n", "S", "17"},
                                           // A program may name itself anything, brackets and spaces included.
                                           StatRow{"BracketsAndSpaces", "42 (a) R 1 (b) S 23 42\n", "S", "23"},
                                           StatRow{"NoCommandName", "42 bash S 17", "", ""},
                                           StatRow{"Empty", "", "", ""}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ProcessFiles, ReadsThisProcessAndNothingOfAGoneOne)
{
    const qint64 self = getpid();
    EXPECT_TRUE(platform::processExists(self));
    EXPECT_EQ(platform::parentOf(self), qint64(getppid()));
    EXPECT_FALSE(platform::startTimeOf(self).isEmpty());
    // Two readings must agree, or the start time could not serve to recognise a process.
    EXPECT_EQ(platform::startTimeOf(self), platform::startTimeOf(self));

    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForFinished(60000));
    const qint64 pid = gone.processId();
    // Neither number names a single process, so each question must come back empty, false or 0.
    for (const qint64 none : {qint64(0), qint64(-1)}) {
        EXPECT_FALSE(platform::processExists(none));
        EXPECT_TRUE(platform::startTimeOf(none).isEmpty());
        EXPECT_EQ(platform::parentOf(none), 0);
    }
    // Asked only of a real number that no other process has taken in the meantime, as the system
    // may hand numbers out again.
    if (pid > 0 && !platform::processExists(pid)) {
        EXPECT_TRUE(platform::startTimeOf(pid).isEmpty());
        EXPECT_EQ(platform::parentOf(pid), 0);
    }
}

// The first two fields get the same text and the third stays empty.
AppIdentity identity(const QString &id)
{
    return AppIdentity{id, id, QString()};
}

// The start is remembered under the parent's pid but looked up with this process's own, so the
// search has to climb from child to parent.
TEST(LaunchedApps, AStartIsFoundFromItsProcessOrABranchOfIt)
{
    LaunchedApps launches;
    // This test's parent stands for a start whose program this process is a child of.
    launches.remember(getppid(), QStringLiteral("start-1"), identity(QStringLiteral("org.example.Editor")));
    LaunchedApps::Launch *found = launches.fromProcess(getpid());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->identity.bundleID, QStringLiteral("org.example.Editor"));
    // Compares addresses: both ways of searching must lead to the same record, not to equal
    // copies.
    EXPECT_EQ(launches.withStartupID(QStringLiteral("start-1")), found);
    // An empty start-up id must match nothing, since a window may carry none.
    EXPECT_EQ(launches.withStartupID(QString()), nullptr);
    EXPECT_EQ(launches.withStartupID(QStringLiteral("start-2")), nullptr);

    EXPECT_TRUE(launches.isLaunching(QStringLiteral("org.example.Editor")));
    EXPECT_FALSE(launches.isLaunching(QStringLiteral("org.example.Other")));
    // Writes through the pointer into the record held by `launches`, which is why the next
    // question is answered differently.
    found->shown = true;
    EXPECT_FALSE(launches.isLaunching(QStringLiteral("org.example.Editor"))) << "a window of it has shown";
}

TEST(LaunchedApps, AStartWhoseProcessEndedMatchesNoProcess)
{
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    // Without this wait the program might still be running when the start is looked up.
    ASSERT_TRUE(ended.waitForFinished(60000));
    LaunchedApps launches;
    launches.remember(ended.processId(), QStringLiteral("start-1"), identity(QStringLiteral("org.example.Editor")));
    EXPECT_EQ(launches.fromProcess(ended.processId()), nullptr);
    // No window was marked as shown, yet the start no longer counts as launching.
    EXPECT_FALSE(launches.isLaunching(QStringLiteral("org.example.Editor")));
    // Its start-up id still names it: a window of it may be shown by another process.
    EXPECT_NE(launches.withStartupID(QStringLiteral("start-1")), nullptr);
}

TEST(LaunchedApps, OnlyTheLatestStartsAreRemembered)
{
    LaunchedApps launches;
    // Runs one time more than kRemembered, so exactly one start, the oldest, has to go. All share
    // this process's pid, so the later ones must not replace the earlier for having the same
    // number: "start-1" is still expected.
    for (int i = 0; i <= LaunchedApps::kRemembered; ++i)
        launches.remember(getpid(), QStringLiteral("start-%1").arg(i), identity(QStringLiteral("app%1").arg(i)));
    EXPECT_EQ(launches.withStartupID(QStringLiteral("start-0")), nullptr);
    EXPECT_NE(launches.withStartupID(QStringLiteral("start-1")), nullptr);
    EXPECT_NE(launches.withStartupID(QStringLiteral("start-%1").arg(LaunchedApps::kRemembered)), nullptr);
}

} // namespace
