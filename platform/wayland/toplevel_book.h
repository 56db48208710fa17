#pragma once

#include "platform/running_app.h"
#include "platform/toplevel_notices.h"
#include "platform/toplevel_windows.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace platform {

// What a compositor reports of one top-level window of another program.
struct ToplevelFacts {
    // The compositor's application id (on Wayland usually the desktop-file ID).
    QString appId;
    QString title;
    // The owning process when the compositor tells it; 0 when it does not.
    qint32 pid = 0;
    bool activated = false;
    bool minimised = false;
    bool fullscreen = false;

    bool operator==(const ToplevelFacts &) const = default;
};

// The desktop-file ID a compositor's application id stands for: the id without ".desktop".
QString bundleIDForAppId(const QString &appId);

// The other programs' windows as a compositor reports them one at a time, and the notices
// each report brings. Compositor backends that hear of each window's changes feed it; it
// knows nothing of how the reports arrive. Windows are keyed by the backend's own handle
// number, and grouped into applications by the rules every compositor backend shares
// (toplevelApps), the application id naming the application. A window taken off the screen
// by the backend's own means (withdrawn) counts as hidden like a minimised one.
class ToplevelBook {
public:
    using Notices = toplevelApps::Notices;

    // `ownPid`: this program's process; `ownAppId`: the application id its own windows carry.
    ToplevelBook(qint32 ownPid, QString ownAppId);

    // A window appeared or changed. An application is launched when its first window shows
    // (one born minimised is told as shown once it shows), activated when one of its windows
    // becomes the active one.
    Notices report(quint64 window, const ToplevelFacts &facts);
    // The window is gone; a report for a window never seen or already gone is ignored.
    void remove(quint64 window);
    // The backend took the window off the screen itself, or put it back.
    void setWithdrawn(quint64 window, bool withdrawn);

    QList<RunningApp> applications() const;
    std::optional<RunningApp> frontmost() const;
    // The windows of the application with this pid, in the order they appeared.
    QList<quint64> windowsOf(qint32 pid) const;
    std::optional<ToplevelFacts> facts(quint64 window) const;
    bool isWithdrawn(quint64 window) const;
    // The application a window belongs to; nothing for a window not known.
    std::optional<RunningApp> applicationOf(quint64 window) const;

private:
    struct Window {
        ToplevelFacts facts;
        bool withdrawn = false;
    };
    // The windows in the order they appeared, as the shared rules take them.
    QList<ToplevelWindow> windowList() const;
    QList<RunningApp> group(const QList<ToplevelWindow> &list) const;
    static qint32 keyOf(quint64 window, const ToplevelFacts &facts);

    qint32 ownPid_;
    QString ownAppId_;
    QHash<quint64, Window> windows_;
    QList<quint64> order_;
};

} // namespace platform
