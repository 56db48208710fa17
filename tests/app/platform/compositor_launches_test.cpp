/*
 * Checks how the start of an application is tracked from open() until a window, a launch notice or
 * the end of its process closes it, and how windows found are told to the workspace's listeners.
 * The fixture writes two desktop entries to a temporary folder, and each test points a
 * CompositorLaunches at it. The tests of notices pass them to tellLater, which updates the starts
 * during the call but leaves the workspace's signals to the event loop. Listeners are therefore
 * connected first, and processEvents() is what makes them hear anything.
 */
#include "platform/wayland/compositor_launches.h"
#include "platform/workspace_notices.h"
#include "tests/fakes/fake_workspace.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using platform::CompositorLaunches;
using platform::RunningApp;
using platform::WorkspaceNotices;

class CompositorLaunchesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        apps_ = tmp_.filePath(QStringLiteral("applications"));
        ASSERT_TRUE(QDir().mkpath(apps_));
        // Sleeping for 30 seconds keeps this start under way through the checks, so that only a
        // window or a launch notice can end it; the other program exits at once.
        write(QStringLiteral("org.example.Slow"), QStringLiteral("/bin/sleep 30"));
        write(QStringLiteral("org.example.Quick"), QStringLiteral("/bin/true"));
    }

    void write(const QString &id, const QString &exec)
    {
        QFile f(apps_ + u'/' + id + QStringLiteral(".desktop"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n").arg(id, exec).toUtf8());
    }

    QTemporaryDir tmp_;
    QString apps_;
};

// A start counts as running while its process runs and no window of it shows; a second
// start of the same application is then not wanted.
TEST_F(CompositorLaunchesTest, AStartIsUnderWayUntilItsFirstWindowShows)
{
    CompositorLaunches launches({apps_});
    const QString slow = QStringLiteral("org.example.Slow");
    EXPECT_FALSE(launches.isLaunching(slow, false));
    ASSERT_TRUE(launches.open(slow));
    EXPECT_TRUE(launches.isLaunching(slow, false));
    // The second argument says whether the application has a window showing; with one, a start no
    // longer counts although its process still runs.
    EXPECT_FALSE(launches.isLaunching(slow, true));
    launches.windowShown(slow);
    EXPECT_FALSE(launches.isLaunching(slow, false));
    // An open() that fails must leave no start behind, or the application would seem to be
    // launching with no process to end that.
    EXPECT_FALSE(launches.open(QStringLiteral("org.example.Missing")));
    EXPECT_FALSE(launches.isLaunching(QStringLiteral("org.example.Missing"), false));
}

// A start whose process ends without a window is over: the application may be started again.
TEST_F(CompositorLaunchesTest, AStartWhoseProcessEndedIsOver)
{
    CompositorLaunches launches({apps_});
    const QString quick = QStringLiteral("org.example.Quick");
    ASSERT_TRUE(launches.open(quick));
    // The wait runs the event loop while it polls, and returns as soon as the start is over.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !launches.isLaunching(quick, false); }, 30'000));
}

RunningApp app(qint32 pid, const QString &bundleID = {})
{
    RunningApp a;
    a.pid = pid;
    a.bundleID = bundleID;
    return a;
}

// What a report of the windows found is told later, launches first, and a launch ends its
// start at once.
TEST_F(CompositorLaunchesTest, WhatAReportFoundIsToldLaterInOrder)
{
    const QString slow = QStringLiteral("org.example.Slow");
    const struct {
        const char *name;
        platform::toplevelApps::Notices found;
        QStringList told;
    } cases[] = {
        {"nothing", {}, {}},
        {"all three",
         {{app(1, slow)}, {app(2)}, {app(3)}},
         {QStringLiteral("launched 1"), QStringLiteral("shown 2"), QStringLiteral("activated 3")}},
        {"activated and shown, no launch",
         {{}, {app(4), app(5)}, {app(5)}},
         {QStringLiteral("shown 4"), QStringLiteral("shown 5"), QStringLiteral("activated 5")}},
    };
    for (const auto &c : cases) {
        // A new object for each case, so that a start ended by one case is under way again in the
        // next.
        CompositorLaunches launches({apps_});
        ASSERT_TRUE(launches.open(slow));
        fakes::FakeWorkspace workspace;
        WorkspaceNotices notices(workspace);
        QStringList told;
        const auto note = [&](const char *kind) {
            return [&told, kind](const RunningApp &a) { told.append(QStringLiteral("%1 %2").arg(kind).arg(a.pid)); };
        };
        QObject::connect(&workspace, &platform::Workspace::applicationLaunched, note("launched"));
        QObject::connect(&workspace, &platform::Workspace::applicationShown, note("shown"));
        QObject::connect(&workspace, &platform::Workspace::applicationActivated, note("activated"));

        tellLater(notices, launches, c.found);
        EXPECT_TRUE(told.isEmpty()) << c.name << ": never from inside the call";
        // Checked before any event is processed: in "all three" the notice for the slow
        // application has already ended its start, while the two cases without a launch leave it
        // under way.
        EXPECT_EQ(launches.isLaunching(slow, false), c.found.launched.isEmpty()) << c.name;
        QCoreApplication::processEvents();
        EXPECT_EQ(told, c.told) << c.name;
    }
}

// A listener may end the workspace: what was still to be told goes with it.
TEST_F(CompositorLaunchesTest, NothingIsToldOnceTheWorkspaceIsGone)
{
    CompositorLaunches launches({apps_});
    auto *workspace = new fakes::FakeWorkspace;
    auto notices = std::make_unique<WorkspaceNotices>(*workspace);
    int shown = 0;
    // Launches are told first, so this runs before the notice for 2 is due. The notices hold a
    // reference to the workspace and so go before it.
    QObject::connect(workspace, &platform::Workspace::applicationLaunched, [&] {
        notices.reset();
        delete workspace;
    });
    QObject::connect(workspace, &platform::Workspace::applicationShown, [&] { ++shown; });
    tellLater(*notices, launches, {{app(1)}, {app(2)}, {}});
    // Becomes null when the workspace is deleted, which proves that the launch listener ran; a
    // count of 0 alone would also fit a run in which nothing was told.
    QPointer<fakes::FakeWorkspace> guard(workspace);
    QCoreApplication::processEvents();
    EXPECT_FALSE(guard);
    EXPECT_EQ(shown, 0);
}

} // namespace
