#pragma once

#include "core/app_identity.h"
#include "platform/running_app.h"
#include "platform/toplevel_window.h"

#include <QList>
#include <functional>
#include <optional>

namespace platform {

// The rules that turn a compositor's windows into the workspace's applications, and tell what
// changed between two looks at them; every compositor backend goes by them (those that hear
// of one window at a time through ToplevelBook).
namespace toplevelApps {

// What one window's application is, found once per window.
using Identify = std::function<AppIdentity(const ToplevelWindow &)>;
// Whether a process runs this very program.
using IsThisProgram = std::function<bool(qint32 pid)>;

// The key an application goes by: its process, or for a window without one a negative
// stand-in that stays the same while the window's application runs.
qint32 keyOf(const ToplevelWindow &window, const AppIdentity &identity);

// The applications, one per key, in the order their first window comes in the list. An
// application is regular when it has a normal or dialog window off the task bar's skip list,
// accessory otherwise; hidden when every window of it is minimised.
QList<RunningApp> group(const QList<ToplevelWindow> &windows, const Identify &identify,
                        const IsThisProgram &isThisProgram);

// The application the focused window belongs to.
std::optional<RunningApp> frontmost(const QList<ToplevelWindow> &windows, const QList<RunningApp> &apps,
                                    const Identify &identify);

// What changed between two looks at the applications.
struct Changes {
    // New applications that show a window.
    QList<RunningApp> launched;
    // Known applications that were hidden and show a window again.
    QList<RunningApp> shown;

    bool operator==(const Changes &) const = default;
};
Changes compare(const QList<RunningApp> &before, const QList<RunningApp> &after);

} // namespace toplevelApps

} // namespace platform
