// Windows that come from the workspace's own start of an allowed application belong to that
// application, whatever their class says: the started process and its children, and a window
// another process (a terminal server) opens with the start-up id of that start. The desktop's
// terminal here is a stand-in: the X test client under the name the launcher looks for.
#include "platform/x11/x11_workspace.h"
#include "tests/platform/workspace_wait.h"
#include "tests/platform/x11_client.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/types.h>

namespace {

class LaunchedWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-x11";
        ASSERT_TRUE(apps_.isValid() && bin_.isValid());
        // Found first on the search path: the launcher runs Terminal=true entries in it.
        ASSERT_TRUE(QFile::link(QStringLiteral(SORVANEL_TEST_BIN_DIR "/x11_test_client"),
                                bin_.filePath(QStringLiteral("xdg-terminal-exec"))));
        oldPath_ = qgetenv("PATH");
        qputenv("PATH", bin_.path().toLocal8Bit() + ":/usr/bin:/bin");
        // Every stand-in notes its pid here, also one whose window was not taken for the
        // launched program, so each is ended after the test.
        ASSERT_TRUE(pids_.isValid());
        qputenv("X11_TEST_CLIENT_PID_DIR", pids_.path().toLocal8Bit());
        // The stand-in terminal runs the entry's program as its own arguments, so each entry
        // says here how the terminal's window looks.
        entry("org.example.Editor", "Example Editor", "true --class StandinTerm");
        entry("org.example.Forking", "Forking Editor", "true --fork --class StandinTerm");
        entry("org.example.Slow", "Slow Editor",
              "true --class StandinTerm --wait-for " + apps_.filePath(QStringLiteral("gate")).toUtf8());
        entry("org.example.Remote", "Remote Editor",
              "true --write-startup-id " + apps_.filePath(QStringLiteral("startup-id")).toUtf8());
        workspace_ = platform::X11Workspace::create(
            {.display = {}, .verifyPidWithServer = true, .applicationDirs = {apps_.path()}});
        ASSERT_TRUE(workspace_);
    }

    void TearDown() override
    {
        // The started stand-ins are closed the way the program would ask.
        if (workspace_) {
            for (const platform::RunningApp &app : workspace_->runningApplications())
                if (app.bundleID.startsWith(QStringLiteral("org.example.")))
                    workspace_->terminate(app);
            workspace_->sync();
        }
        endEveryStandIn();
        qunsetenv("X11_TEST_CLIENT_PID_DIR");
        qputenv("PATH", oldPath_);
    }

    // Ends every stand-in that any test step started, whether or not it was identified, and
    // waits until each is gone, so none is left on the display for the tests after this one.
    void endEveryStandIn()
    {
        QList<pid_t> started;
        for (const QString &name : QDir(pids_.path()).entryList(QDir::Files))
            if (const pid_t pid = pid_t(name.toInt()); pid > 0)
                started.append(pid);
        const auto isStandIn = [](pid_t pid) {
            // Only a process still running the stand-in is signalled, never a pid reused since.
            const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
            return exe.endsWith(QStringLiteral("/x11_test_client"));
        };
        for (pid_t pid : started)
            if (isStandIn(pid))
                ::kill(pid, SIGKILL);
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::none_of(started.begin(), started.end(), isStandIn); }, 10000))
            << "a stand-in outlived its test";
    }

    void entry(const QString &id, const QString &name, const QByteArray &exec)
    {
        QFile f(apps_.filePath(id + QStringLiteral(".desktop")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=" + exec + "\nTerminal=true\n");
    }

    std::optional<platform::RunningApp> appNamed(const QString &bundleID)
    {
        for (const auto &app : workspace_->runningApplications())
            if (app.bundleID == bundleID)
                return app;
        return std::nullopt;
    }

    // What the slow stand-in reads once it may go on: "go" shows its window, "exit" ends it.
    void openGate(const QByteArray &word)
    {
        const QString gate = apps_.filePath(QStringLiteral("gate"));
        QFile f(gate + QStringLiteral(".new"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(word);
        f.close();
        ASSERT_TRUE(QFile::rename(f.fileName(), gate));
    }

    template <typename F>
    bool eventually(F condition, int ms = 10000)
    {
        return eventuallySynced(*workspace_, condition, ms);
    }

    QTemporaryDir apps_;
    QTemporaryDir bin_;
    QTemporaryDir pids_;
    QByteArray oldPath_;
    std::unique_ptr<platform::X11Workspace> workspace_;
};

TEST_F(LaunchedWindowsTest, TheTerminalOfAnAllowedTerminalProgramIsThatProgram)
{
    ASSERT_TRUE(workspace_->open(QStringLiteral("org.example.Editor")));
    ASSERT_TRUE(eventually([&] { return appNamed(QStringLiteral("org.example.Editor")).has_value(); }))
        << "the terminal's window was not taken for the launched program";
    const platform::RunningApp app = *appNamed(QStringLiteral("org.example.Editor"));
    EXPECT_EQ(app.name, QStringLiteral("Example Editor"));
    EXPECT_EQ(app.path, apps_.filePath(QStringLiteral("org.example.Editor.desktop")));
    EXPECT_GT(app.pid, 0); // the started process itself
    EXPECT_TRUE(app.isRegular());
    EXPECT_FALSE(appNamed(QStringLiteral("StandinTerm")).has_value());

    // The same terminal started by the user is the terminal.
    X11Client own({"--class", "StandinTerm"});
    ASSERT_TRUE(own.isReady());
    ASSERT_TRUE(eventually([&] { return appNamed(QStringLiteral("StandinTerm")).has_value(); }));
    EXPECT_EQ(appNamed(QStringLiteral("StandinTerm"))->pid, own.pid());
}

TEST_F(LaunchedWindowsTest, WindowsOfTheLaunchedProcesssChildrenBelongToIt)
{
    ASSERT_TRUE(workspace_->open(QStringLiteral("org.example.Forking")));
    ASSERT_TRUE(eventually([&] { return appNamed(QStringLiteral("org.example.Forking")).has_value(); }));
    EXPECT_FALSE(appNamed(QStringLiteral("StandinTerm")).has_value());
}

TEST_F(LaunchedWindowsTest, AWindowCarryingTheLaunchsStartupIDIsThatProgramsOwn)
{
    ASSERT_TRUE(workspace_->open(QStringLiteral("org.example.Remote")));
    // The started "client" hands its start-up id on and ends, as a terminal client does.
    QFile idFile(apps_.filePath(QStringLiteral("startup-id")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return idFile.exists() && idFile.size() > 0; }, 10000));
    ASSERT_TRUE(idFile.open(QIODevice::ReadOnly));
    const QString id = QString::fromUtf8(idFile.readAll());
    EXPECT_TRUE(id.startsWith(QStringLiteral("sorvanel-"))) << id.toStdString();

    // The "server": a process the launch did not start, already showing the user's own
    // terminal, opens the window for the launch with its id.
    X11Client server({"--class", "StandinTerm", "--startup-id", id});
    X11Client stranger({"--class", "StandinTerm", "--startup-id", QStringLiteral("someone-else_TIME0")});
    ASSERT_TRUE(server.isReady() && stranger.isReady());
    ASSERT_TRUE(eventually([&] { return appNamed(QStringLiteral("org.example.Remote")).has_value(); }));
    const platform::RunningApp remote = *appNamed(QStringLiteral("org.example.Remote"));
    EXPECT_EQ(remote.name, QStringLiteral("Remote Editor"));
    // Its own application, keyed by the window, never by the server's process.
    EXPECT_LT(remote.pid, 0);
    ASSERT_TRUE(eventually([&] { return appNamed(QStringLiteral("StandinTerm")).has_value(); }));
    EXPECT_EQ(appNamed(QStringLiteral("StandinTerm"))->pid, stranger.pid());
}

// A start counts as running until its window shows or its process ends, so that the session
// does not start the program a second time while its window is on its way.
TEST_F(LaunchedWindowsTest, AStartIsUnderWayUntilItsWindowShowsOrItsProcessEnds)
{
    const QString slow = QStringLiteral("org.example.Slow");
    for (const bool windowComes : {true, false}) {
        QFile::remove(apps_.filePath(QStringLiteral("gate")));
        ASSERT_TRUE(workspace_->open(slow));
        EXPECT_TRUE(workspace_->isLaunching(slow)) << windowComes;
        EXPECT_FALSE(workspace_->isLaunching(QStringLiteral("org.example.Editor")));
        workspace_->sync();
        EXPECT_TRUE(workspace_->isLaunching(slow)) << windowComes;

        openGate(windowComes ? "go" : "exit");
        if (windowComes) {
            ASSERT_TRUE(eventually([&] { return appNamed(slow).has_value(); }));
            EXPECT_FALSE(workspace_->isLaunching(slow));
            workspace_->terminate(*appNamed(slow));
            ASSERT_TRUE(eventually([&] { return !appNamed(slow).has_value(); }));
        } else {
            EXPECT_TRUE(eventually([&] { return !workspace_->isLaunching(slow); }));
            EXPECT_FALSE(appNamed(slow).has_value());
        }
        // Neither a shown window's start nor an ended one counts again.
        EXPECT_FALSE(workspace_->isLaunching(slow)) << windowComes;
    }
}

} // namespace
