#include "platform/x11/x11_workspace.h"

#include "core/app_identity.h"
#include "platform/linux/desktop_launcher.h"
#include "platform/linux/launched_apps.h"
#include "platform/linux/process_files.h"
#include "platform/workspace_notices.h"
#include "platform/x11/coming_into_sight.h"
#include "platform/x11/window_hidden.h"
#include "platform/x11/window_manager_answer.h"
#include "platform/x11/window_reader.h"
#include "platform/x11/window_states.h"
#include "platform/x11/withdrawn_mark.h"
#include "platform/x11/withdrawn_windows.h"
#include "platform/x11/workspace_connection.h"
#include "platform/x11/x11_app_book.h"
#include "platform/x11/x11_event_batch.h"
#include "platform/x11/x11_hide_follow_up.h"
#include "platform/x11/xcb_reply.h"

#include <QHash>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace platform {

namespace {

using Client = X11AppBook::Window;
using App = X11AppBook::App;

} // namespace

struct X11Workspace::Private {
    X11Workspace *q = nullptr;
    WorkspaceConnection conn;
    xcb_connection_t *c = nullptr;
    xcb_ewmh_connection_t &ewmh = conn.ewmh;
    const WorkspaceAtoms &atoms = conn.atoms;
    int screen = 0;
    xcb_window_t root = 0;
    bool useRes = false;
    QString hostName;
    QSocketNotifier *notifier = nullptr;

    X11AppBook book;
    QHash<xcb_window_t, Client> &clients = book.windows;
    // Windows withdrawn by an earlier process, taken on by the first look at the client list.
    QHash<xcb_window_t, WithdrawnMark> foundWithdrawn;
    QHash<qint32, App> &apps = book.apps;
    QSet<qint32> &announcedAsAccessory = book.announcedAsAccessory;
    xcb_window_t activeWindow = 0;
    std::optional<qint32> frontKey;
    // The last application told as activated. The window manager may pass the focus through
    // no window on its way between two windows of one application; coming back from there to
    // the same application is no new activation.
    std::optional<qint32> toldFrontKey;
    bool drainScheduled = false;
    bool listRetryScheduled = false;
    bool draining = false;

    DesktopLauncher launcher;
    LaunchedApps launches;

    // Applications with a regular window in sight, to tell when one comes back into sight.
    QSet<qint32> inSight;
    // Applications come into sight, waiting for the window manager's answer.
    ComingIntoSight sight;
    // Asked when applications came into sight; an answer not given in time judges them as
    // the front reads then.
    std::optional<WindowManagerAnswer> sightAnswer;

    // The root's _NET_CURRENT_DESKTOP.
    std::optional<quint32> currentDesktop;
    // Activation requests this workspace sent, by window: the copy the root shows of each is
    // not the user's.
    QHash<xcb_window_t, int> ownActivations;
    // Hides, and returns to a desktop not shown, waiting for the window manager.
    std::optional<X11HideFollowUp> followUp;

    // Made once the workspace is.
    std::optional<WorkspaceNotices> notices;

    explicit Private(const QStringList &dirs) : launcher(dirs) {}

    ~Private()
    {
        // The answers' waits go before the connection they ask on.
        followUp.reset();
        sightAnswer.reset();
        conn.close();
    }

    bool init(const X11Workspace::Options &options)
    {
        notices.emplace(*q);
        conn = WorkspaceConnection::take(options.display, options.verifyPidWithServer);
        if (!conn.c)
            return false;
        c = conn.c;
        screen = conn.screen;
        root = conn.root();
        useRes = options.verifyPidWithServer && conn.serverKnowsOwners;
        hostName = localHostName();
        followUp.emplace(c, root, ewmh._NET_REQUEST_FRAME_EXTENTS, ewmh._NET_FRAME_EXTENTS, q,
                         X11HideFollowUp::Hooks{[this](xcb_window_t w) { return isHidden(w); },
                                                [this](const HideFollowUp::Outcome &o) { mendRefused(o); },
                                                [this] { return connectionLost(); }});
        sightAnswer.emplace(c, root, ewmh._NET_REQUEST_FRAME_EXTENTS, ewmh._NET_FRAME_EXTENTS, [this] {
            if (sight.isAwaiting() && !connectionLost()) {
                refreshActive(false);
                judgeSight();
            }
        });

        // Changes of the root's properties, and the requests others send the window manager
        // (a task list's activation request among them) without taking its place.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        readCurrentDesktop();
        foundWithdrawn = findWithdrawnWindows(conn, root);
        refreshClientList(true);
        refreshActive(true);
        noteInSight({}, false);

        notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, q);
        QObject::connect(notifier, &QSocketNotifier::activated, q, [this] { drain(); });
        notices->tellLogouts();
        return true;
    }

    void queueNotice(WorkspaceNotices::Kind kind, const RunningApp &app) { notices->queue(kind, app); }

    // Replies read during a request may pull events into xcb's queue, where the socket
    // notifier cannot see them; look at them again from the event loop.
    void scheduleDrain()
    {
        if (drainScheduled)
            return;
        drainScheduled = true;
        QMetaObject::invokeMethod(
            q,
            [this] {
                drainScheduled = false;
                drain();
            },
            Qt::QueuedConnection);
    }

    void scheduleListRetry()
    {
        if (listRetryScheduled)
            return;
        listRetryScheduled = true;
        QTimer::singleShot(50, q, [this] {
            listRetryScheduled = false;
            if (connectionLost())
                return;
            noteInSight(refreshClientList(false));
            refreshActive(false);
            scheduleDrain();
        });
    }

    // --- reading the server's events

    // A display that went away leaves the socket readable for ever: stop listening to it.
    bool connectionLost()
    {
        if (!xcb_connection_has_error(c))
            return false;
        if (notifier)
            notifier->setEnabled(false);
        return true;
    }

    void drain()
    {
        if (draining || !c || connectionLost())
            return;
        draining = true;
        const X11EventBatch::Hooks hooks{[this](xcb_window_t w) { return clients.contains(w); },
                                         [this](xcb_window_t w) { return mappedAgain(w); },
                                         [this](xcb_window_t w) { return isOwnActivation(w); }};
        for (;;) {
            const X11EventBatch b = X11EventBatch::take(c, root, ewmh, atoms, *followUp, *sightAnswer, hooks);
            if (!b.any)
                break;
            forget(b.destroyed);
            if (b.desktopChanged) {
                readCurrentDesktop();
                for (Client &cl : clients)
                    judge(cl);
            }
            QSet<qint32> launched;
            if (b.clientList)
                launched = refreshClientList(false);
            if (!b.stateChanged.isEmpty())
                refreshStates(b.stateChanged);
            noteRequests(b.requested);
            noteInSight(launched);
            if (b.active || b.clientList)
                refreshActive(false);
            if (b.answered)
                followUp->answered();
            if (b.sightAnswered)
                judgeSight();
        }
        draining = false;
    }

    // A window taken off the screen here is the window manager's again once someone maps it.
    bool mappedAgain(xcb_window_t w)
    {
        const auto it = clients.find(w);
        if (it == clients.end() || !it->withdrawn)
            return false;
        it->withdrawn = false;
        xcb_delete_property(c, w, atoms.withdrawnMark);
        return true;
    }

    bool isOwnActivation(xcb_window_t w)
    {
        const auto it = ownActivations.find(w);
        if (it == ownActivations.end())
            return false;
        if (--*it <= 0)
            ownActivations.erase(it);
        return true;
    }

    // Asks the window manager to make `w` the active window, un-minimising it on the way, as
    // a task list does.
    void askToActivate(xcb_window_t w)
    {
        ownActivations[w] += 1;
        xcb_ewmh_request_change_active_window(&ewmh, screen, w, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME,
                                              activeWindow);
    }

    void noteRequests(const QList<xcb_window_t> &windows)
    {
        QSet<qint32> told;
        for (xcb_window_t w : windows) {
            const auto cl = clients.constFind(w);
            if (cl == clients.constEnd() || told.contains(cl->key) || !apps.contains(cl->key))
                continue;
            told.insert(cl->key);
            noteReach(w);
            queueNotice(WorkspaceNotices::Kind::requested, runningApp(apps[cl->key]));
        }
    }

    void readCurrentDesktop()
    {
        uint32_t desktop = 0;
        if (xcb_ewmh_get_current_desktop_reply(&ewmh, xcb_ewmh_get_current_desktop(&ewmh, screen), &desktop, nullptr))
            currentDesktop = desktop;
        else
            currentDesktop.reset();
    }

    WindowHiddenFacts factsOf(const Client &cl) const
    {
        WindowHiddenFacts facts = cl.info.facts;
        facts.currentDesktop = currentDesktop;
        return facts;
    }

    void judge(Client &cl) const { cl.hidden = cl.withdrawn || isMinimised(factsOf(cl)); }

    // Nothing for a window gone.
    std::optional<bool> isHidden(xcb_window_t w) const
    {
        const auto cl = clients.constFind(w);
        return cl == clients.constEnd() ? std::nullopt : std::optional<bool>(cl->hidden);
    }

    // --- hides the window manager refuses

    // Looks at each hide once the window manager has answered requests sent after it.
    void check(xcb_window_t w, bool restore)
    {
        followUp->watch(w, restore ? HideFollowUp::Goal::shown : HideFollowUp::Goal::hidden);
    }

    // Takes off the screen every window the window manager left in sight, and brings back
    // the ones it left hidden.
    void mendRefused(const HideFollowUp::Outcome &outcome)
    {
        for (HideFollowUp::WindowId w : outcome.refusedReturns) {
            const auto cl = clients.constFind(xcb_window_t(w));
            if (cl != clients.constEnd())
                restoreThroughShownDesktop(*cl);
        }
        QHash<qint32, QList<xcb_window_t>> refused;
        for (HideFollowUp::WindowId w : outcome.refusedHides) {
            const auto cl = clients.constFind(xcb_window_t(w));
            if (cl != clients.constEnd())
                refused[cl->key].append(xcb_window_t(w));
        }
        for (auto it = refused.cbegin(); it != refused.cend(); ++it) {
            for (xcb_window_t w : it.value())
                withdraw(w);
            if (apps.contains(it.key()))
                queueNotice(WorkspaceNotices::Kind::withdrawn, runningApp(apps[it.key()]));
        }
        xcb_flush(c);
        if (!refused.isEmpty())
            noteInSight({});
    }

    // A window manager that keeps a window of a desktop not shown minimised when asked to
    // take the hidden state off: the window comes to the desktop shown, is brought back
    // there, and goes home to its own desktop, where it stays in sight.
    void restoreThroughShownDesktop(const Client &cl)
    {
        const std::optional<quint32> home = cl.info.facts.desktop;
        if (!home || !currentDesktop)
            return;
        xcb_ewmh_request_change_wm_desktop(&ewmh, screen, cl.window, *currentDesktop,
                                           XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        askToActivate(cl.window);
        xcb_ewmh_request_change_wm_desktop(&ewmh, screen, cl.window, *home, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    }

    // Takes a window off the screen and out of the window manager's hands (ICCCM: a client
    // withdraws its window by unmapping it and telling the root), until it is mapped again.
    void withdraw(xcb_window_t w)
    {
        const auto cl = clients.find(w);
        if (cl == clients.end())
            return;
        // Kept on the window before it goes: a later process of this program finds it there.
        const bool markNow = !cl->withdrawn;
        if (markNow) {
            cl->mark.states = statesToKeep(cl->info.states, {ewmh._NET_WM_STATE_HIDDEN, atoms.stateFocused});
            cl->mark.desktop = cl->info.facts.desktop;
        }
        cl->withdrawn = true;
        judge(*cl);
        withdrawWindow(conn, root, w, markNow ? &cl->mark : nullptr);
    }

    // --- state

    WindowReader reader() const { return WindowReader(conn, useRes, hostName); }

    void applyStates(Client &client, const WindowStateValues &values)
    {
        client.info = windowStatesOf(values, reader().stateAtoms());
        judge(client);
    }

    void refreshStates(const QSet<xcb_window_t> &windows)
    {
        QList<xcb_window_t> known;
        for (xcb_window_t w : windows)
            if (clients.contains(w))
                known.append(w);
        for (const auto &[w, values] : reader().states(known)) {
            auto it = clients.find(w);
            if (it != clients.end())
                applyStates(*it, values);
        }
    }

    // Drops windows from the state; an application left without windows is gone.
    void forget(const QSet<xcb_window_t> &windows) { book.forget(windows, processExists); }

    // Tells of every application that has come into sight since the last look (a window
    // un-minimised or mapped again), leaving out those just announced as launched.
    void noteInSight(const QSet<qint32> &launched, bool tell = true)
    {
        QSet<qint32> now;
        for (auto it = apps.cbegin(); it != apps.cend(); ++it) {
            const RunningApp app = runningApp(*it);
            if (app.isRegular() && !app.isHidden)
                now.insert(it.key());
        }
        bool fresh = false;
        for (qint32 key : std::as_const(now))
            if (tell && !inSight.contains(key) && !launched.contains(key)) {
                sight.came(key);
                fresh = true;
            }
        inSight = std::move(now);
        if (fresh) {
            noteReach(activeWindow);
            askWhoIsInFront();
        }
    }

    // --- coming into sight: the user's reach, or by itself

    void askWhoIsInFront()
    {
        if (!sight.shouldAsk())
            return;
        sightAnswer->ask();
        sight.asked();
    }

    // The window became the active one, or someone asked for it, while its application waits
    // to be judged: the user reached for it.
    void noteReach(xcb_window_t w)
    {
        const auto cl = clients.constFind(w);
        if (cl == clients.constEnd())
            return;
        sight.reached(cl->key);
    }

    void judgeSight()
    {
        if (!sight.isAwaiting())
            return;
        sightAnswer->stopWaiting();
        const QHash<qint32, bool> judged = sight.answered();
        for (auto it = judged.cbegin(); it != judged.cend(); ++it) {
            if (!apps.contains(it.key()))
                continue;
            const bool reached = it.value() || frontKey == it.key();
            queueNotice(reached ? WorkspaceNotices::Kind::requested : WorkspaceNotices::Kind::shown,
                        runningApp(apps[it.key()]));
        }
        askWhoIsInFront();
    }

    // Returns the applications announced as launched by this look.
    QSet<qint32> refreshClientList(bool initial)
    {
        QList<xcb_window_t> windows = conn.clientList();
        const QSet<xcb_window_t> current(windows.cbegin(), windows.cend());
        const QHash<xcb_window_t, WithdrawnMark> marked = std::exchange(foundWithdrawn, {});
        for (auto it = marked.cbegin(); it != marked.cend(); ++it)
            if (!current.contains(it.key()))
                windows.append(it.key());

        // Gone windows, and applications left without any. A window taken off the screen
        // here is out of the list until it is mapped again; only its end forgets it.
        QSet<xcb_window_t> gone;
        for (auto it = clients.cbegin(); it != clients.cend(); ++it) {
            if (!current.contains(it.key()) && !it->withdrawn)
                gone.insert(it.key());
        }
        forget(gone);

        // New windows, their properties read all at once.
        QList<xcb_window_t> fresh;
        // Destruction is watched too: the server hands a dead window's id to the next
        // client, and only the destroy event tells the two apart.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        for (xcb_window_t w : windows) {
            if (clients.contains(w))
                continue;
            xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
            fresh.append(w);
        }
        QList<qint32> launched;
        bool retryList = false;
        for (const WindowReader::FirstLook &look : reader().firstLook(fresh)) {
            const xcb_window_t w = look.window;
            // Every read failed: the window is gone, or not there yet for us. Leave it out
            // and read the list again shortly.
            if (look.unreadable) {
                retryList = true;
                continue;
            }
            Client client;
            client.window = w;
            client.key = appKeyOf(w, look.pid, look.leader);
            // A window of this program's own launch belongs to the launched application. One
            // known only by its start-up id lives in another application's process (a
            // terminal server): it is an application of its own.
            LaunchedApps::Launch *launch = launches.fromProcess(look.pid);
            if (!launch) {
                launch = launches.withStartupID(look.startupID);
                if (launch)
                    client.key = appKeyOf(w, 0, XCB_WINDOW_NONE);
            }
            if (launch)
                launch->shown = true;
            applyStates(client, look.states);
            if (const auto mark = marked.constFind(w); mark != marked.constEnd() && !current.contains(w)) {
                client.mark = *mark;
                client.withdrawn = true;
                judge(client);
            }
            const bool unannounced = book.add(client, [&] {
                App fresh;
                WindowIdentityHints hints = look.hints;
                hints.executablePath = executableOf(look.pid);
                fresh.identity = launch ? launch->identity : appIdentity::identify(hints, launcher.index());
                fresh.thisProgram = !hints.executablePath.isEmpty() && hints.executablePath == ownExecutable();
                return fresh;
            });
            if (unannounced && !initial)
                launched.append(client.key);
        }
        if (retryList)
            scheduleListRetry();
        QSet<qint32> announcedNow;
        for (auto it = announcedAsAccessory.begin(); it != announcedAsAccessory.end();) {
            const auto app = apps.constFind(*it);
            if (app == apps.constEnd() || !runningApp(*app).isRegular()) {
                ++it;
                continue;
            }
            queueNotice(WorkspaceNotices::Kind::launched, runningApp(*app));
            announcedNow.insert(*it);
            it = announcedAsAccessory.erase(it);
        }
        // Announced once the application's first windows are all known.
        for (qint32 key : launched) {
            if (!apps.contains(key))
                continue;
            const RunningApp app = runningApp(apps[key]);
            queueNotice(WorkspaceNotices::Kind::launched, app);
            announcedNow.insert(key);
            if (!app.isRegular())
                announcedAsAccessory.insert(key);
        }
        return announcedNow;
    }

    // --- launches

    void refreshActive(bool initial)
    {
        xcb_window_t w = XCB_WINDOW_NONE;
        if (!xcb_ewmh_get_active_window_reply(&ewmh, xcb_ewmh_get_active_window(&ewmh, screen), &w, nullptr))
            w = XCB_WINDOW_NONE;
        activeWindow = w;
        noteReach(w);
        const std::optional<qint32> key = book.frontKeyFor(w);
        if (key == frontKey)
            return;
        frontKey = key;
        if (!key)
            return;
        if (initial) {
            toldFrontKey = key;
            return;
        }
        if (key != toldFrontKey && apps.contains(*key)) {
            toldFrontKey = key;
            queueNotice(WorkspaceNotices::Kind::activated, runningApp(apps[*key]));
        }
    }

    RunningApp runningApp(const App &app) const { return book.runningApp(app); }
};

X11Workspace::X11Workspace() = default;

X11Workspace::~X11Workspace() = default;

void X11Workspace::connectAhead(const QByteArray &display)
{
    WorkspaceConnection::openAhead(display);
}

std::unique_ptr<X11Workspace> X11Workspace::create()
{
    return create(Options{});
}

std::unique_ptr<X11Workspace> X11Workspace::create(const Options &options)
{
    if (options.display.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    std::unique_ptr<X11Workspace> ws(new X11Workspace());
    ws->d = std::make_unique<Private>(options.applicationDirs);
    ws->d->q = ws.get();
    if (!ws->d->init(options))
        return nullptr;
    return ws;
}

void X11Workspace::sync() const
{
    // A round trip makes sure everything the server sent before now has arrived.
    XcbReply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(d->c, xcb_get_input_focus(d->c), nullptr));
    d->drain();
}

bool X11Workspace::isFollowingUp() const
{
    return d->followUp && !d->followUp->isEmpty();
}

QList<RunningApp> X11Workspace::runningApplications() const
{
    d->drain();
    QList<RunningApp> out;
    out.reserve(d->book.appOrder.size());
    for (qint32 key : d->book.appOrder)
        out.append(d->runningApp(d->apps[key]));
    return out;
}

std::optional<RunningApp> X11Workspace::frontmostApplication() const
{
    d->drain();
    if (!d->frontKey || !d->apps.contains(*d->frontKey))
        return std::nullopt;
    return d->runningApp(d->apps[*d->frontKey]);
}

bool X11Workspace::hide(const RunningApp &app)
{
    d->drain();
    const App *a = d->book.find(app);
    if (!a)
        return false;
    // Whatever comes to the front after a hide is told anew, even the application that was
    // in front before it.
    d->toldFrontKey.reset();
    bool withdrawn = false;
    QSet<xcb_window_t> withdrawnNow;
    for (xcb_window_t w : d->book.parentsFirst(*a)) {
        const Client &cl = d->clients[w];
        if (cl.hidden || cl.info.kind == WindowKind::desktop || cl.info.kind == WindowKind::dock)
            continue;
        if (d->book.followsParent(*a, cl)) {
            // A dialog goes with its parent: taken off with it, else minimised with it (many
            // window managers offer no minimising of a dialog of its own). One left in sight
            // is taken off once the window manager has answered.
            if (withdrawnNow.contains(cl.info.transientFor)) {
                d->withdraw(w);
                withdrawnNow.insert(w);
            } else {
                d->check(w, false);
            }
            continue;
        }
        // A window manager that offers no minimising would leave it in sight.
        if (!cl.info.minimisable) {
            d->withdraw(w);
            withdrawnNow.insert(w);
            withdrawn = true;
            continue;
        }
        // ICCCM: ask the window manager to iconify, and look again once it has answered.
        d->conn.askIconic(w);
        // A window manager may leave a window of a desktop not shown as it is, iconic
        // already in the older state: the newer one minimises it there.
        if (isOnOtherDesktop(d->factsOf(cl)))
            d->conn.askHiddenState(w, true);
        d->check(w, false);
    }
    xcb_flush(d->c);
    if (withdrawn) {
        d->queueNotice(WorkspaceNotices::Kind::withdrawn, d->runningApp(*a));
        d->noteInSight({});
    }
    d->scheduleDrain();
    return true;
}

bool X11Workspace::unhide(const RunningApp &app)
{
    d->drain();
    const App *a = d->book.find(app);
    if (!a)
        return false;
    for (xcb_window_t w : d->book.parentsFirst(*a)) {
        // A hide still under way would take the window off after it was asked back.
        if (d->followUp->goalOf(w) == HideFollowUp::Goal::hidden)
            d->followUp->cancel(w);
        const Client &cl = d->clients[w];
        if (!cl.hidden)
            continue;
        if (cl.withdrawn) {
            // Mapped again, the window manager takes it on afresh.
            giveWindowBack(d->conn, w, cl.mark);
        } else if (isOnOtherDesktop(d->factsOf(cl))) {
            // Back on its own desktop, without showing that desktop (a map or an activation
            // would switch to it).
            d->conn.askHiddenState(w, false);
            d->check(w, true);
        } else {
            // ICCCM makes a mapped iconic window normal again, but not every window manager
            // follows it for a minimised one; each follows an activation request.
            xcb_map_window(d->c, w);
            d->askToActivate(w);
        }
    }
    xcb_flush(d->c);
    d->scheduleDrain();
    return true;
}

void X11Workspace::cancelPendingHides()
{
    d->drain();
    for (auto it = d->clients.cbegin(); it != d->clients.cend(); ++it)
        if (d->followUp->goalOf(it.key()) == HideFollowUp::Goal::hidden)
            d->followUp->cancel(it.key());
}

bool X11Workspace::terminate(const RunningApp &app)
{
    d->drain();
    const App *a = d->book.find(app);
    if (!a)
        return false;
    for (xcb_window_t w : a->windows)
        xcb_ewmh_request_close_window(&d->ewmh, d->screen, w, XCB_CURRENT_TIME, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    xcb_flush(d->c);
    d->scheduleDrain();
    return true;
}

bool X11Workspace::activate(const RunningApp &app)
{
    d->drain();
    const App *a = d->book.find(app);
    if (!a)
        return false;
    // The topmost window that makes the application regular.
    const xcb_window_t w = d->book.bestWindow(*a, d->conn.clientList(true));
    if (w == XCB_WINDOW_NONE)
        return false;
    d->askToActivate(w);
    xcb_flush(d->c);
    d->scheduleDrain();
    return true;
}

std::optional<QString> X11Workspace::locate(const QString &bundleID) const
{
    return d->launcher.locate(bundleID);
}

bool X11Workspace::open(const QString &bundleID)
{
    const std::optional<DesktopLauncher::Launch> launch = d->launcher.start(bundleID);
    if (!launch)
        return false;
    const DesktopEntry *entry = d->launcher.index().byID(bundleID);
    d->launches.remember(launch->pid, launch->startupID,
                         AppIdentity{bundleID, entry ? entry->name : bundleID, entry ? entry->path : QString()});
    return true;
}

bool X11Workspace::isLaunching(const QString &bundleID) const
{
    // A window that came since the last look marks its start as shown.
    d->drain();
    return d->launches.isLaunching(bundleID);
}

} // namespace platform
