#pragma once

#include "platform/linux/desktop_launcher.h"
#include "platform/workspace.h"
#include "platform/workspace_notices.h"

#include <memory>

namespace platform {

// The workspace where no X display is there: no windows to see or control. Installed
// applications can still be found and started.
class NullWorkspace final : public Workspace {
    Q_OBJECT
public:
    explicit NullWorkspace(QObject *parent = nullptr);

    using Workspace::runningApplications;
    QList<RunningApp> runningApplications() const override { return {}; }
    std::optional<RunningApp> frontmostApplication() const override { return std::nullopt; }
    bool hide(const RunningApp &) override { return false; }
    bool unhide(const RunningApp &) override { return false; }
    bool terminate(const RunningApp &) override { return false; }
    bool activate(const RunningApp &) override { return false; }
    std::optional<QString> locate(const QString &bundleID) const override;
    bool open(const QString &bundleID) override;
    // Without windows to see, a start is never known to be under way.
    bool isLaunching(const QString &) const override { return false; }

private:
    mutable DesktopLauncher launcher_;
    WorkspaceNotices notices_{*this};
};

// The X11 workspace when a display can be opened, else the null one.
} // namespace platform
