#include "platform/wayland/toplevel_book.h"

#include "platform/toplevel_windows.h"

#include <algorithm>

namespace platform {

QString bundleIDForAppId(const QString &appId)
{
    QString id = appId.trimmed();
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    return id;
}

namespace {

// A reported window names its application by its application id alone.
AppIdentity identityOf(const ToplevelWindow &w)
{
    return {bundleIDForAppId(w.applicationID), w.title, {}};
}

} // namespace

ToplevelBook::ToplevelBook(qint32 ownPid, QString ownAppId) : ownPid_(ownPid), ownAppId_(std::move(ownAppId)) {}

QList<ToplevelWindow> ToplevelBook::windowList() const
{
    QList<ToplevelWindow> list;
    list.reserve(order_.size());
    for (quint64 id : order_) {
        const Window &w = windows_[id];
        ToplevelWindow t;
        t.id = id;
        t.applicationID = w.facts.appId;
        t.pid = w.facts.pid;
        t.title = w.facts.title;
        // A window the backend took off the screen is as hidden as a minimised one.
        t.minimised = w.facts.minimised || w.withdrawn;
        t.focused = w.facts.activated;
        list.append(t);
    }
    return list;
}

QList<RunningApp> ToplevelBook::group(const QList<ToplevelWindow> &list) const
{
    const qint32 ownPid = ownPid_;
    QList<RunningApp> apps = toplevelApps::group(list, identityOf, [ownPid](qint32 pid) { return pid == ownPid; });
    // Through XWayland this program's windows may come without a process: its id tells.
    if (!ownAppId_.isEmpty())
        for (RunningApp &app : apps)
            if (app.bundleID.compare(ownAppId_, Qt::CaseInsensitive) == 0)
                app.isThisProgram = true;
    return apps;
}

qint32 ToplevelBook::keyOf(quint64 window, const ToplevelFacts &facts)
{
    ToplevelWindow t;
    t.id = window;
    t.applicationID = facts.appId;
    t.pid = facts.pid;
    return toplevelApps::keyOf(t, identityOf(t));
}

ToplevelBook::Notices ToplevelBook::report(quint64 window, const ToplevelFacts &facts)
{
    const QList<RunningApp> before = applications();
    const auto found = windows_.find(window);
    const bool wasActive = found != windows_.end() && found->facts.activated;
    if (found == windows_.end())
        order_.append(window);
    Window &w = windows_[window];
    // A window the user brings back in sight is no longer the backend's to keep away.
    if (facts.activated)
        w.withdrawn = false;
    w.facts = facts;
    // Only one window is active at a time, whatever order the compositor reports in.
    if (facts.activated) {
        for (auto it = windows_.begin(); it != windows_.end(); ++it)
            if (it.key() != window)
                it->facts.activated = false;
    }

    const QList<RunningApp> after = applications();
    const toplevelApps::Changes changes = toplevelApps::compare(before, after);
    Notices notices;
    notices.launched = changes.launched;
    notices.shown = changes.shown;
    if (facts.activated && !wasActive)
        if (const std::optional<RunningApp> app = applicationOf(window))
            notices.activated.append(*app);
    return notices;
}

void ToplevelBook::remove(quint64 window)
{
    if (windows_.remove(window))
        order_.removeOne(window);
}

void ToplevelBook::setWithdrawn(quint64 window, bool withdrawn)
{
    const auto found = windows_.find(window);
    if (found != windows_.end())
        found->withdrawn = withdrawn;
}

QList<RunningApp> ToplevelBook::applications() const
{
    return group(windowList());
}

std::optional<RunningApp> ToplevelBook::frontmost() const
{
    const QList<ToplevelWindow> list = windowList();
    return toplevelApps::frontmost(list, group(list), identityOf);
}

QList<quint64> ToplevelBook::windowsOf(qint32 pid) const
{
    QList<quint64> ids;
    for (quint64 id : order_)
        if (keyOf(id, windows_[id].facts) == pid)
            ids.append(id);
    return ids;
}

std::optional<ToplevelFacts> ToplevelBook::facts(quint64 window) const
{
    const auto found = windows_.constFind(window);
    if (found == windows_.constEnd())
        return std::nullopt;
    return found->facts;
}

bool ToplevelBook::isWithdrawn(quint64 window) const
{
    const auto found = windows_.constFind(window);
    return found != windows_.constEnd() && found->withdrawn;
}

std::optional<RunningApp> ToplevelBook::applicationOf(quint64 window) const
{
    const auto found = windows_.constFind(window);
    if (found == windows_.constEnd())
        return std::nullopt;
    const qint32 key = keyOf(window, found->facts);
    for (const RunningApp &app : applications())
        if (app.pid == key)
            return app;
    return std::nullopt;
}

} // namespace platform
