// The desktop asks the program to save its work before it logs out or powers off; the session
// must then end as at a power-off, so every workspace tells it as `powerOff`, later.
#include "platform/linux/null_workspace.h"
#include "platform/wayland/gnome_shell_workspace.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(WorkspaceLogout, EveryWorkspaceTellsItAsAPowerOffLater)
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // The toolkit's own session manager, which carries the desktop's request.
    QSessionManager *manager = app->findChild<QSessionManager *>();
    ASSERT_NE(manager, nullptr);
    QTemporaryDir applications;
    const struct {
        const char *name;
        std::function<std::unique_ptr<platform::Workspace>()> make;
    } cases[] = {
        {"GNOME Shell",
         [&] {
             platform::GnomeShellWorkspace::Options options;
             // No shell to speak to: the logout comes from the toolkit, not from the shell.
             options.bus = QDBusConnection(QStringLiteral("no bus"));
             options.applicationDirs = {applications.path()};
             options.installExtension = false;
             return std::make_unique<platform::GnomeShellWorkspace>(options);
         }},
        {"no display", [] { return std::make_unique<platform::NullWorkspace>(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<platform::Workspace> workspace = c.make();
        QSignalSpy powerOff(workspace.get(), &platform::Workspace::powerOff);

        emit app->commitDataRequest(*manager);
        EXPECT_EQ(powerOff.count(), 0) << "never from inside the request";
        ASSERT_TRUE(powerOff.wait(5000));
        EXPECT_EQ(powerOff.count(), 1);
    }
}

} // namespace
