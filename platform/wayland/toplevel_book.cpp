/*
 * Keeps the list of known windows and answers questions about the applications they form. windows_
 * holds the facts and order_ the order of appearance; both must hold the same ids, so adding or
 * removing a window touches both. Applications are not stored: a query groups the windows afresh
 * through toplevelApps. report() does so before and after its change and turns the difference into
 * notices.
 */
#include "platform/wayland/toplevel_book.h"

#include "platform/toplevel_windows.h"

#include <algorithm>

namespace platform {

// The suffix is 8 characters long and matched in lower case only: "editor.desktop" gives "editor",
// while "editor.Desktop" stays whole.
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

ToplevelBook::ToplevelBook(qint32 ownPid, QString ownAppId)
    : ownPid_(ownPid), ownAppId_(std::move(ownAppId)), identify_(identityOf),
      isThisProgram_([](qint32) { return false; })
{}

// Replaces the rules set by the constructor. As no grouping is cached, the next query already
// groups and keys the known windows the new way.
void ToplevelBook::identifyBy(toplevelApps::Identify identify, toplevelApps::IsThisProgram isThisProgram)
{
    identify_ = std::move(identify);
    isThisProgram_ = std::move(isThisProgram);
}

QList<ToplevelWindow> ToplevelBook::windowList() const
{
    QList<ToplevelWindow> list;
    list.reserve(order_.size());
    // An id missing from windows_ would give a default entry here, not an error, which is why the
    // two must agree.
    for (quint64 id : order_) {
        const Entry &e = windows_[id];
        ToplevelWindow w = e.window;
        // A window the backend took off the screen is as hidden as a minimised one.
        w.minimised = w.minimised || e.withdrawn;
        list.append(w);
    }
    return list;
}

QList<RunningApp> ToplevelBook::group(const QList<ToplevelWindow> &list) const
{
    const qint32 ownPid = ownPid_;
    const toplevelApps::IsThisProgram &isThisProgram = isThisProgram_;
    // The own pid is tested first, so it counts as this program whatever isThisProgram says.
    QList<RunningApp> apps = toplevelApps::group(
        list, identify_, [ownPid, &isThisProgram](qint32 pid) { return pid == ownPid || isThisProgram(pid); });
    // Through XWayland this program's windows may come without a process: its id tells.
    if (!ownAppId_.isEmpty())
        for (RunningApp &app : apps)
            if (app.bundleID.compare(ownAppId_, Qt::CaseInsensitive) == 0)
                app.isThisProgram = true;
    return apps;
}

// The key must equal the pid that group() gives the window's application, as windowsOf() and
// applicationOf() match on it.
qint32 ToplevelBook::keyOf(const ToplevelWindow &window) const
{
    return toplevelApps::keyOf(window, identify_(window));
}

ToplevelBook::Notices ToplevelBook::report(const ToplevelWindow &window)
{
    // Taken before anything changes; compare() needs the state without this report.
    const QList<RunningApp> before = applications();
    const auto found = windows_.find(window.id);
    // Read now, since the insertion below may rehash and leave the iterator invalid.
    const bool wasActive = found != windows_.end() && found->window.focused;
    if (found == windows_.end())
        order_.append(window.id);
    Entry &e = windows_[window.id];
    // A window the user brings back in sight is no longer the backend's to keep away.
    if (window.focused)
        e.withdrawn = false;
    // The withdrawn mark outlives the new facts: a report without focus leaves a withdrawn window
    // withdrawn.
    e.window = window;
    // Only one window is active at a time, whatever order the compositor reports in.
    if (window.focused) {
        for (auto it = windows_.begin(); it != windows_.end(); ++it)
            if (it.key() != window.id)
                it->window.focused = false;
    }

    const QList<RunningApp> after = applications();
    const toplevelApps::Changes changes = toplevelApps::compare(before, after);
    Notices notices;
    notices.launched = changes.launched;
    notices.shown = changes.shown;
    // Repeated reports of the same active window announce nothing: focus on A, A, then B gives two
    // activations.
    if (window.focused && !wasActive)
        if (const std::optional<RunningApp> app = applicationOf(window.id))
            notices.activated.append(*app);
    return notices;
}

void ToplevelBook::replace(const QList<ToplevelWindow> &windows)
{
    // Withdrawn marks go too. An id listed twice keeps its first place and its last facts.
    clear();
    for (const ToplevelWindow &w : windows) {
        if (!windows_.contains(w.id))
            order_.append(w.id);
        windows_[w.id].window = w;
    }
}

void ToplevelBook::remove(quint64 window)
{
    if (windows_.remove(window))
        order_.removeOne(window);
}

void ToplevelBook::clear()
{
    windows_.clear();
    order_.clear();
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
    return toplevelApps::frontmost(list, group(list), identify_);
}

QList<ToplevelWindow> ToplevelBook::windows() const
{
    QList<ToplevelWindow> list;
    list.reserve(order_.size());
    // Unlike in windowList(), a withdrawn window keeps the minimised value that was reported.
    for (quint64 id : order_)
        list.append(windows_[id].window);
    return list;
}

QList<quint64> ToplevelBook::windowsOf(qint32 pid) const
{
    QList<quint64> ids;
    for (quint64 id : order_)
        if (keyOf(windows_[id].window) == pid)
            ids.append(id);
    return ids;
}

std::optional<ToplevelWindow> ToplevelBook::window(quint64 id) const
{
    const auto found = windows_.constFind(id);
    if (found == windows_.constEnd())
        return std::nullopt;
    return found->window;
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
    const qint32 key = keyOf(found->window);
    for (const RunningApp &app : applications())
        if (app.pid == key)
            return app;
    return std::nullopt;
}

} // namespace platform
