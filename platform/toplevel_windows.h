#pragma once

#include "core/app_identity.h"
#include "platform/running_app.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace platform {

// One top-level window as a compositor reports it to a workspace backend that does not read
// the windows itself (GNOME Shell, KWin, wlroots).
struct ToplevelWindow {
    enum class Kind { normal, dialog, other };

    // The compositor's own id of the window, stable while it lives.
    quint64 id = 0;
    // What the window says of its application: the GTK or sandbox application id, and the
    // window class (on Wayland the xdg app id); either may be empty.
    QString applicationID;
    QString windowClass;
    // The owning process as the compositor knows it; 0 when unknown.
    qint32 pid = 0;
    QString title;
    bool minimised = false;
    bool focused = false;
    Kind kind = Kind::normal;
    bool skipTaskbar = false;

    bool operator==(const ToplevelWindow &) const = default;
};

// The rules that turn a compositor's window list into the workspace's applications, shared
// by the backends that get such a list.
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
