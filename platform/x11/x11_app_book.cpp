/*
 * Keeps window records and applications in step: `windows` holds each record, while an application
 * lists just the ids, which the reading methods look up again. Windows come in through `add` and
 * leave through `forget`, which drops an application along with its last window. `announced`
 * outlasts an application whose process still runs, so a later `add` for the same key returns
 * false. The other methods change nothing in the book.
 */
#include "platform/x11/x11_app_book.h"

#include "platform/x11/app_standing.h"

#include <algorithm>

namespace platform {

bool X11AppBook::add(const Window &window, const std::function<App()> &makeApp)
{
    windows.insert(window.window, window);
    auto app = apps.find(window.key);
    bool unannounced = false;
    if (app == apps.end()) {
        App fresh = makeApp();
        // Set over whatever `makeApp` returned, so that the application's own key matches the one
        // it is stored under.
        fresh.key = window.key;
        app = apps.insert(window.key, fresh);
        appOrder.append(window.key);
        unannounced = !announced.contains(window.key);
        announced.insert(window.key);
    }
    app->windows.append(window.window);
    return unannounced;
}

void X11AppBook::forget(const QSet<quint32> &gone, const std::function<bool(qint32)> &processRuns)
{
    if (gone.isEmpty())
        return;
    for (quint32 w : gone)
        windows.remove(w);
    for (auto app = apps.begin(); app != apps.end();) {
        app->windows.erase(
            std::remove_if(app->windows.begin(), app->windows.end(), [&](quint32 w) { return gone.contains(w); }),
            app->windows.end());
        if (!app->windows.isEmpty()) {
            ++app;
            continue;
        }
        const qint32 key = app.key();
        appOrder.removeAll(key);
        announcedAsAccessory.remove(key);
        if (!processRuns(key))
            announced.remove(key);
        app = apps.erase(app);
    }
}

RunningApp X11AppBook::runningApp(const App &app) const
{
    RunningApp r;
    r.pid = app.key;
    r.bundleID = app.identity.bundleID;
    r.name = app.identity.name;
    r.path = app.identity.desktopFilePath;
    r.isThisProgram = app.thisProgram;
    QList<AppWindow> shown;
    for (quint32 w : app.windows) {
        const Window &window = windows[w];
        shown.append({window.info.kind, window.info.skipTaskbar, window.hidden});
    }
    const AppStanding standing = appStandingOf(shown);
    r.activationPolicy = standing.policy;
    r.isHidden = standing.hidden;
    return r;
}

const X11AppBook::App *X11AppBook::find(const RunningApp &app) const
{
    const auto it = apps.constFind(app.pid);
    return it == apps.constEnd() ? nullptr : &*it;
}

std::optional<qint32> X11AppBook::frontKeyFor(quint32 window) const
{
    const auto it = windows.constFind(window);
    if (it == windows.constEnd() || isShellWindow(it->info.kind))
        return std::nullopt;
    return it->key;
}

QList<quint32> X11AppBook::parentsFirst(const App &app) const
{
    // Starts with windows whose parent is outside the application, then walks `out` while it
    // grows, adding children behind their parents. With 2 belonging to 3 and 3 to 1, the list 2,
    // 3, 1 becomes 1, 3, 2.
    QList<quint32> out;
    for (quint32 w : app.windows)
        if (!app.windows.contains(windows[w].info.transientFor))
            out.append(w);
    for (qsizetype i = 0; i < out.size() && out.size() < app.windows.size(); ++i)
        for (quint32 w : app.windows)
            if (windows[w].info.transientFor == out[i] && !out.contains(w))
                out.append(w);
    // Windows that name each other, or themselves, as parent are reached by neither pass above;
    // they go last so none is lost.
    for (quint32 w : app.windows)
        if (!out.contains(w))
            out.append(w);
    return out;
}

bool X11AppBook::followsParent(const App &app, const Window &window) const
{
    const quint32 parent = window.info.transientFor;
    return parent != 0 && parent != window.window && app.windows.contains(parent);
}

quint32 X11AppBook::bestWindow(const App &app, const QList<quint32> &stacking) const
{
    quint32 best = 0;
    int bestRank = -1;
    for (quint32 w : app.windows) {
        const Window &window = windows[w];
        if (isShellWindow(window.info.kind))
            continue;
        const bool regular = isRegularWindow(window.info.kind, window.info.skipTaskbar);
        // The large bonus puts a regular window above the others whatever the stacking. In the
        // stacking 7, 8, 9 with only 7 regular, 7 ranks 1048577 and 9 ranks 3. A window missing
        // from `stacking` gets 0, which still beats the initial -1.
        const int rank = int(stacking.indexOf(w)) + 1 + (regular ? 1 << 20 : 0);
        if (rank > bestRank) {
            bestRank = rank;
            best = w;
        }
    }
    return best;
}

} // namespace platform
