// A GNOME Shell without the program's extension: the workspace installs it, says it waits for
// the next login, and sees and does nothing meanwhile, without waiting on the shell.
#include "platform/wayland/gnome_shell_workspace.h"
#include "platform/wayland/shell_extension.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using platform::GnomeShellWorkspace;
using Reach = platform::Workspace::Reach;

TEST(GnomeShellWithoutExtension, InstallsItAndSaysItWaitsForTheNextLogin)
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        GTEST_SKIP() << "runs only under scripts/with-gnome-shell";
    QTemporaryDir dataHome;
    GnomeShellWorkspace::Options options;
    options.dataHome = dataHome.path();
    GnomeShellWorkspace workspace(options);
    QSignalSpy reach(&workspace, &platform::Workspace::reachChanged);
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspace.reach() == Reach::companionNeedsLogin; }, 10000))
        << int(workspace.reach());
    EXPECT_FALSE(reach.isEmpty());
    EXPECT_TRUE(QFile::exists(platform::shellExtension::folderIn(dataHome.path()) + QStringLiteral("/extension.js")));
    EXPECT_TRUE(QFile::exists(platform::shellExtension::folderIn(dataHome.path()) + QStringLiteral("/metadata.json")));

    // Turned on for the next login in the shell's settings.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QProcess get;
            get.start(QStringLiteral("gsettings"),
                      {QStringLiteral("get"), QStringLiteral("org.gnome.shell"), QStringLiteral("enabled-extensions")});
            get.waitForFinished(5000);
            return get.readAllStandardOutput().contains(platform::shellExtension::kUuid);
        },
        10000));

    // Nothing seen, nothing done, nothing pretended.
    EXPECT_FALSE(workspace.isConnected());
    EXPECT_TRUE(workspace.runningApplications().isEmpty());
    EXPECT_FALSE(workspace.frontmostApplication().has_value());
    platform::RunningApp someone;
    someone.pid = 4242;
    EXPECT_FALSE(workspace.hide(someone));
    EXPECT_FALSE(workspace.unhide(someone));
    EXPECT_FALSE(workspace.activate(someone));
    EXPECT_FALSE(workspace.terminate(someone));
}

} // namespace
