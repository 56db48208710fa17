#pragma once

#include "platform/toplevel_notices.h"
#include "platform/wayland/compositor_launches.h"
#include "platform/wayland/toplevel_book.h"
#include "platform/workspace.h"
#include "platform/workspace_notices.h"

#include <QStringList>

namespace platform {

// What every workspace that speaks to a Wayland compositor shares: the book of the windows the
// compositor reports, the starts of installed applications, the notices told later, and the
// desktop's logout told as a power-off. A backend holds only what its compositor speaks: how
// the windows are heard, and how a hide, a return, a close and an activation are asked for.
class CompositorWorkspace : public Workspace {
    Q_OBJECT
public:
    ~CompositorWorkspace() override;

    using Workspace::runningApplications;
    QList<RunningApp> runningApplications() const override { return book_.applications(); }
    std::optional<RunningApp> frontmostApplication() const override { return book_.frontmost(); }

    std::optional<QString> locate(const QString &bundleID) const final;
    bool open(const QString &bundleID) final;
    bool isLaunching(const QString &bundleID) const final;

protected:
    // `applicationDirs`: where the installed applications are (empty: the XDG folders);
    // `ownAppId`: the application id this program's own windows carry.
    CompositorWorkspace(const QStringList &applicationDirs, const QString &ownAppId);

    ToplevelBook &book() { return book_; }
    const ToplevelBook &book() const { return book_; }
    DesktopLauncher &launcher() { return launches_.launcher(); }

    // Tells what a report of the windows brought, later, in the order it was found; a launched
    // application's start is over at once.
    void tell(const toplevelApps::Notices &found);
    // Tells one notice about an application, later.
    void tell(WorkspaceNotices::Kind kind, const RunningApp &app);

private:
    // Mutable: finding an installed application reads the applications folders lazily.
    mutable CompositorLaunches launches_;
    ToplevelBook book_;
    WorkspaceNotices notices_;
};

} // namespace platform
