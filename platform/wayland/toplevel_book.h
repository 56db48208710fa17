#pragma once

#include "platform/running_app.h"
#include "platform/toplevel_notices.h"
#include "platform/toplevel_window.h"
#include "platform/toplevel_windows.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace platform {

// The desktop-file ID a compositor's application id stands for: the id without ".desktop".
QString bundleIDForAppId(const QString &appId);

// The other programs' windows as a compositor reports them, and the notices each report
// brings. Every compositor backend keeps its windows here, whether it hears of one window at a
// time (`report`) or of all of them at once (`replace`); the book knows nothing of how the
// reports arrive. Windows are keyed by their id, and grouped into applications by the rules
// every compositor backend shares (toplevelApps), by default the application id naming the
// application. A window taken off the screen by the backend's own means (withdrawn) counts as
// hidden like a minimised one.
class ToplevelBook {
public:
    using Notices = toplevelApps::Notices;

    // `ownPid`: this program's process; `ownAppId`: the application id its own windows carry.
    ToplevelBook(qint32 ownPid, QString ownAppId);

    // Names the windows' applications by `identify` and tells this program's processes by
    // `isThisProgram` (besides its own pid), instead of by the application id alone.
    void identifyBy(toplevelApps::Identify identify, toplevelApps::IsThisProgram isThisProgram);

    // A window appeared or changed. An application is launched when its first window shows
    // (one born minimised is told as shown once it shows), activated when one of its windows
    // becomes the active one.
    Notices report(const ToplevelWindow &window);
    // The whole list, in the compositor's order, in place of what was known; tells nothing.
    void replace(const QList<ToplevelWindow> &windows);
    // The window is gone; a report for a window never seen or already gone is ignored.
    void remove(quint64 window);
    // Every window is gone.
    void clear();
    // The backend took the window off the screen itself, or put it back.
    void setWithdrawn(quint64 window, bool withdrawn);

    QList<RunningApp> applications() const;
    std::optional<RunningApp> frontmost() const;
    // The windows in the order they appeared, as reported.
    QList<ToplevelWindow> windows() const;
    // The windows of the application with this pid, in the order they appeared.
    QList<quint64> windowsOf(qint32 pid) const;
    std::optional<ToplevelWindow> window(quint64 id) const;
    bool isWithdrawn(quint64 window) const;
    // The application a window belongs to; nothing for a window not known.
    std::optional<RunningApp> applicationOf(quint64 window) const;

private:
    struct Entry {
        ToplevelWindow window;
        bool withdrawn = false;
    };
    // The windows in the order they appeared, as the shared rules take them.
    QList<ToplevelWindow> windowList() const;
    QList<RunningApp> group(const QList<ToplevelWindow> &list) const;
    qint32 keyOf(const ToplevelWindow &window) const;

    qint32 ownPid_;
    QString ownAppId_;
    toplevelApps::Identify identify_;
    toplevelApps::IsThisProgram isThisProgram_;
    QHash<quint64, Entry> windows_;
    QList<quint64> order_;
};

} // namespace platform
