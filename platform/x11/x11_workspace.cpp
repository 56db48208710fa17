#include "platform/x11/x11_workspace.h"

#include "core/app_identity.h"
#include "platform/hide_follow_up.h"
#include "platform/linux/desktop_launcher.h"
#include "platform/linux/launched_apps.h"
#include "platform/linux/process_files.h"
#include "platform/x11/coming_into_sight.h"
#include "platform/x11/window_hidden.h"
#include "platform/x11/window_manager_answer.h"
#include "platform/x11/window_reader.h"
#include "platform/x11/window_states.h"
#include "platform/x11/withdrawn_mark.h"
#include "platform/x11/withdrawn_windows.h"
#include "platform/x11/workspace_connection.h"
#include "platform/x11/xcb_reply.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>

namespace platform {

namespace {

struct Client {
    xcb_window_t window = 0;
    qint32 key = 0;
    // What the window's properties say of it, as last read; the current desktop is the root's.
    WindowStates info;
    // Taken off the screen here because the window manager would not minimise it: out of
    // the window manager's hands until it is mapped again.
    bool withdrawn = false;
    bool hidden = false;
    // What a withdrawn window is mapped again with: the window manager drops both when it
    // lets go of the window.
    WithdrawnMark mark;
};

struct App {
    qint32 key = 0;
    AppIdentity identity;
    QList<xcb_window_t> windows;
    // Its process runs the same program file as this one.
    bool thisProgram = false;
};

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

    QHash<xcb_window_t, Client> clients;
    // Windows withdrawn by an earlier process, taken on by the first look at the client list.
    QHash<xcb_window_t, WithdrawnMark> foundWithdrawn;
    QHash<qint32, App> apps;
    QList<qint32> appOrder;
    QSet<qint32> announced;
    // Announced while they had no regular window yet (a splash screen first): announced once
    // more when the first regular window comes, since only a regular launch counts.
    QSet<qint32> announcedAsAccessory;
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
    HideFollowUp followUp{[] { return QDeadlineTimer::current().deadline(); }, HideFollowUp::Settings{}};
    // The last wait for an answer ran out: this window manager does not answer (kwin), so a
    // grace that ends is looked at without asking again, and what it left undone is mended
    // within the grace.
    bool answersTimeOut = false;
    // Asked once hides were sent: the window manager has handled them when it answers.
    std::optional<WindowManagerAnswer> hideAnswer;

    enum class NoticeKind { activated, launched, shown, requested, withdrawn, powerOff };
    QList<std::pair<NoticeKind, RunningApp>> notices;
    bool deliveryScheduled = false;

    explicit Private(const QStringList &dirs) : launcher(dirs) {}

    ~Private()
    {
        // The answers' waits go before the connection they ask on.
        hideAnswer.reset();
        sightAnswer.reset();
        conn.close();
    }

    bool init(const X11Workspace::Options &options)
    {
        conn = WorkspaceConnection::take(options.display, options.verifyPidWithServer);
        if (!conn.c)
            return false;
        c = conn.c;
        screen = conn.screen;
        root = ewmh.screens[screen]->root;
        useRes = options.verifyPidWithServer && conn.serverKnowsOwners;
        hostName = localHostName();
        hideAnswer.emplace(c, root, ewmh._NET_REQUEST_FRAME_EXTENTS, ewmh._NET_FRAME_EXTENTS, [this] {
            if (followUp.isAwaitingAnswer() && !connectionLost()) {
                answersTimeOut = true;
                windowManagerAnswered(true);
            }
        });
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
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            // The session manager asks to save before a logout or power-off.
            QObject::connect(app, &QGuiApplication::commitDataRequest, q,
                             [this] { queueNotice(NoticeKind::powerOff, {}); });
        }
        return true;
    }

    // --- notices: always from the event loop, never from inside a request

    void queueNotice(NoticeKind kind, const RunningApp &app)
    {
        notices.append({kind, app});
        if (deliveryScheduled)
            return;
        deliveryScheduled = true;
        QMetaObject::invokeMethod(q, [this] { deliver(); }, Qt::QueuedConnection);
    }

    void deliver()
    {
        deliveryScheduled = false;
        const auto pending = std::exchange(notices, {});
        QPointer<X11Workspace> guard(q);
        for (const auto &[kind, app] : pending) {
            if (!guard)
                return;
            switch (kind) {
            case NoticeKind::activated: emit q->applicationActivated(app); break;
            case NoticeKind::launched: emit q->applicationLaunched(app); break;
            case NoticeKind::shown: emit q->applicationShown(app); break;
            case NoticeKind::requested: emit q->applicationRequested(app); break;
            case NoticeKind::withdrawn: emit q->applicationWithdrawn(app); break;
            case NoticeKind::powerOff: emit q->powerOff(); break;
            }
        }
    }

    // Replies read during a request may pull events into xcb's queue, where the socket
    // notifier cannot see them; look at them again from the event loop.
    void scheduleDrain()
    {
        if (drainScheduled)
            return;
        drainScheduled = true;
        QMetaObject::invokeMethod(q, [this] { drainScheduled = false; drain(); }, Qt::QueuedConnection);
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
        for (;;) {
            bool clientList = false;
            bool active = false;
            bool desktopChanged = false;
            bool answered = false;
            bool sightAnswered = false;
            QSet<xcb_window_t> stateChanged;
            QSet<xcb_window_t> destroyed;
            QList<xcb_window_t> requested;
            bool any = false;
            while (const XcbReply<xcb_generic_event_t> e = XcbReply<xcb_generic_event_t>(xcb_poll_for_event(c))) {
                any = true;
                const uint8_t type = e->response_type & 0x7f;
                if (type == XCB_DESTROY_NOTIFY) {
                    const auto *d = reinterpret_cast<xcb_destroy_notify_event_t *>(e.get());
                    if (clients.contains(d->window)) {
                        destroyed.insert(d->window);
                        stateChanged.remove(d->window);
                        clientList = true;
                    }
                } else if (type == XCB_PROPERTY_NOTIFY) {
                    const auto *p = reinterpret_cast<xcb_property_notify_event_t *>(e.get());
                    if (p->window == root) {
                        if (p->atom == ewmh._NET_CLIENT_LIST)
                            clientList = true;
                        else if (p->atom == ewmh._NET_ACTIVE_WINDOW)
                            active = true;
                        else if (p->atom == ewmh._NET_CURRENT_DESKTOP)
                            desktopChanged = true;
                    } else if (hideAnswer->owns(p->window)) {
                        answered = answered || hideAnswer->isAnswer(p->window, p->atom);
                    } else if (sightAnswer->owns(p->window)) {
                        sightAnswered = sightAnswered || sightAnswer->isAnswer(p->window, p->atom);
                    } else if (p->atom == ewmh._NET_WM_STATE || p->atom == atoms.wmState
                               || p->atom == ewmh._NET_WM_WINDOW_TYPE || p->atom == ewmh._NET_WM_DESKTOP
                               || p->atom == ewmh._NET_WM_ALLOWED_ACTIONS) {
                        stateChanged.insert(p->window);
                    }
                } else if (type == XCB_MAP_NOTIFY) {
                    // A window taken off the screen here is the window manager's again once
                    // someone maps it.
                    const auto *m = reinterpret_cast<xcb_map_notify_event_t *>(e.get());
                    const auto it = clients.find(m->window);
                    if (it != clients.end() && it->withdrawn) {
                        it->withdrawn = false;
                        xcb_delete_property(c, m->window, atoms.withdrawnMark);
                        stateChanged.insert(m->window);
                    }
                } else if (type == XCB_CLIENT_MESSAGE) {
                    const auto *m = reinterpret_cast<xcb_client_message_event_t *>(e.get());
                    // A task list or pager asks with source 2, older tools with none; an
                    // application asking for its own window (1) is no reach.
                    if (m->type == ewmh._NET_ACTIVE_WINDOW && m->format == 32
                        && (m->data.data32[0] == XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER
                            || m->data.data32[0] == XCB_EWMH_CLIENT_SOURCE_TYPE_NONE)
                        && !isOwnActivation(m->window))
                        requested.append(m->window);
                }
            }
            if (!any)
                break;
            forget(destroyed);
            if (desktopChanged) {
                readCurrentDesktop();
                for (Client &cl : clients)
                    judge(cl);
            }
            QSet<qint32> launched;
            if (clientList)
                launched = refreshClientList(false);
            if (!stateChanged.isEmpty())
                refreshStates(stateChanged);
            noteRequests(requested);
            noteInSight(launched);
            if (active || clientList)
                refreshActive(false);
            if (answered)
                windowManagerAnswered();
            if (sightAnswered)
                judgeSight();
        }
        draining = false;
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
        xcb_ewmh_request_change_active_window(&ewmh, screen, w, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                              XCB_CURRENT_TIME, activeWindow);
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
            queueNotice(NoticeKind::requested, runningApp(apps[cl->key]));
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

    // --- hides the window manager refuses

    // Looks at each hide once the window manager has answered requests sent after it, and
    // takes off the screen every window it left in sight.
    void check(xcb_window_t w, bool restore)
    {
        if (followUp.watch(w, restore ? HideFollowUp::Goal::shown : HideFollowUp::Goal::hidden))
            askForAnswer();
    }

    // The window manager handles what it is sent in order: its answer to a frame-extents
    // request says it has handled everything sent before.
    void askForAnswer()
    {
        if (followUp.isAwaitingAnswer())
            return;
        hideAnswer->ask();
        followUp.asked();
    }

    void windowManagerAnswered(bool timedOut = false)
    {
        if (!followUp.isAwaitingAnswer())
            return;
        hideAnswer->stopWaiting();
        answersTimeOut = timedOut;
        const HideFollowUp::Outcome outcome = followUp.answered(
            [this](HideFollowUp::WindowId w) -> std::optional<bool> {
                const auto cl = clients.constFind(xcb_window_t(w));
                if (cl == clients.constEnd())
                    return std::nullopt;
                return cl->hidden;
            },
            timedOut);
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
                queueNotice(NoticeKind::withdrawn, runningApp(apps[it.key()]));
        }
        xcb_flush(c);
        if (!refused.isEmpty())
            noteInSight({});
        if (outcome.askNow) {
            askForAnswer();
        } else if (outcome.askAfterMs) {
            // Looked at again once the grace is over: a state change meanwhile ends the check.
            QTimer::singleShot(*outcome.askAfterMs, q, [this] {
                if (connectionLost() || followUp.isEmpty() || followUp.isAwaitingAnswer())
                    return;
                if (answersTimeOut) {
                    followUp.asked();
                    windowManagerAnswered(true);
                } else {
                    askForAnswer();
                }
            });
        }
    }

    // A window manager that keeps a window of a desktop not shown minimised when asked to
    // take the hidden state off: the window comes to the desktop shown, is brought back
    // there, and goes home to its own desktop, where it stays in sight.
    void restoreThroughShownDesktop(const Client &cl)
    {
        const std::optional<quint32> home = cl.info.facts.desktop;
        if (!home || !currentDesktop)
            return;
        xcb_ewmh_request_change_wm_desktop(&ewmh, screen, cl.window, *currentDesktop, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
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

    // The windows of an application with each dialog after the window it belongs to, so that
    // given back it finds its parent there.
    QList<xcb_window_t> parentsFirst(const App &app) const
    {
        QList<xcb_window_t> out;
        for (xcb_window_t w : app.windows)
            if (!app.windows.contains(clients[w].info.transientFor))
                out.append(w);
        for (qsizetype i = 0; i < out.size() && out.size() < app.windows.size(); ++i)
            for (xcb_window_t w : app.windows)
                if (clients[w].info.transientFor == out[i] && !out.contains(w))
                    out.append(w);
        for (xcb_window_t w : app.windows)
            if (!out.contains(w))
                out.append(w);
        return out;
    }

    // The window is a dialog of another window of its application: the window manager
    // minimises it with that window, whatever it offers for the dialog itself.
    bool followsParent(const App &app, const Client &cl) const
    {
        const xcb_window_t parent = cl.info.transientFor;
        return parent != XCB_WINDOW_NONE && parent != cl.window && app.windows.contains(parent);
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
    void forget(const QSet<xcb_window_t> &windows)
    {
        if (windows.isEmpty())
            return;
        for (xcb_window_t w : windows)
            clients.remove(w);
        for (auto app = apps.begin(); app != apps.end();) {
            app->windows.erase(std::remove_if(app->windows.begin(), app->windows.end(),
                                              [&](xcb_window_t w) { return windows.contains(w); }),
                               app->windows.end());
            if (!app->windows.isEmpty()) {
                ++app;
                continue;
            }
            const qint32 key = app.key();
            appOrder.removeAll(key);
            announcedAsAccessory.remove(key);
            // A process that only swaps its windows is not launched again.
            if (!processExists(key))
                announced.remove(key);
            app = apps.erase(app);
        }
    }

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
            queueNotice(reached ? NoticeKind::requested : NoticeKind::shown, runningApp(apps[it.key()]));
        }
        askWhoIsInFront();
    }

    // Returns the applications announced as launched by this look.
    QSet<qint32> refreshClientList(bool initial)
    {
        xcb_ewmh_get_windows_reply_t list{};
        QList<xcb_window_t> windows;
        if (xcb_ewmh_get_client_list_reply(&ewmh, xcb_ewmh_get_client_list(&ewmh, screen), &list, nullptr)) {
            for (uint32_t i = 0; i < list.windows_len; ++i)
                windows.append(list.windows[i]);
            xcb_ewmh_get_windows_reply_wipe(&list);
        }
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
            clients.insert(w, client);

            auto app = apps.find(client.key);
            if (app == apps.end()) {
                App fresh;
                fresh.key = client.key;
                WindowIdentityHints hints = look.hints;
                hints.executablePath = executableOf(look.pid);
                fresh.identity = launch ? launch->identity : appIdentity::identify(hints, launcher.index());
                fresh.thisProgram = !hints.executablePath.isEmpty() && hints.executablePath == ownExecutable();
                app = apps.insert(client.key, fresh);
                appOrder.append(client.key);
                if (!announced.contains(client.key)) {
                    announced.insert(client.key);
                    if (!initial)
                        launched.append(client.key);
                }
            }
            app->windows.append(w);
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
            queueNotice(NoticeKind::launched, runningApp(*app));
            announcedNow.insert(*it);
            it = announcedAsAccessory.erase(it);
        }
        // Announced once the application's first windows are all known.
        for (qint32 key : launched) {
            if (!apps.contains(key))
                continue;
            const RunningApp app = runningApp(apps[key]);
            queueNotice(NoticeKind::launched, app);
            announcedNow.insert(key);
            if (!app.isRegular())
                announcedAsAccessory.insert(key);
        }
        return announcedNow;
    }

    // --- launches

    void remember(const DesktopLauncher::Launch &launch, const QString &bundleID)
    {
        const DesktopEntry *entry = launcher.index().byID(bundleID);
        launches.remember(launch.pid, launch.startupID,
                          AppIdentity{bundleID, entry ? entry->name : bundleID, entry ? entry->path : QString()});
    }

    std::optional<qint32> frontKeyFor(xcb_window_t w) const
    {
        const auto it = clients.constFind(w);
        if (it == clients.constEnd() || isShellWindow(it->info.kind))
            return std::nullopt;
        return it->key;
    }

    void refreshActive(bool initial)
    {
        xcb_window_t w = XCB_WINDOW_NONE;
        if (!xcb_ewmh_get_active_window_reply(&ewmh, xcb_ewmh_get_active_window(&ewmh, screen), &w, nullptr))
            w = XCB_WINDOW_NONE;
        activeWindow = w;
        noteReach(w);
        const std::optional<qint32> key = frontKeyFor(w);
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
            queueNotice(NoticeKind::activated, runningApp(apps[*key]));
        }
    }

    RunningApp runningApp(const App &app) const
    {
        RunningApp r;
        r.pid = app.key;
        r.bundleID = app.identity.bundleID;
        r.name = app.identity.name;
        r.path = app.identity.desktopFilePath;
        r.isThisProgram = app.thisProgram;

        QList<AppWindow> windows;
        for (xcb_window_t w : app.windows) {
            const Client &cl = clients[w];
            windows.append({cl.info.kind, cl.info.skipTaskbar, cl.hidden});
        }
        const AppStanding standing = appStandingOf(windows);
        r.activationPolicy = standing.policy;
        r.isHidden = standing.hidden;
        return r;
    }

    const App *find(const RunningApp &app) const
    {
        const auto it = apps.constFind(app.pid);
        return it == apps.constEnd() ? nullptr : &*it;
    }

    // The window to bring forward: the topmost one that makes the application regular.
    xcb_window_t bestWindow(const App &app)
    {
        QList<xcb_window_t> stacking;
        xcb_ewmh_get_windows_reply_t list{};
        if (xcb_ewmh_get_client_list_stacking_reply(
                &ewmh, xcb_ewmh_get_client_list_stacking(&ewmh, screen), &list, nullptr)) {
            for (uint32_t i = 0; i < list.windows_len; ++i)
                stacking.append(list.windows[i]);
            xcb_ewmh_get_windows_reply_wipe(&list);
        }
        xcb_window_t best = XCB_WINDOW_NONE;
        int bestRank = -1;
        for (xcb_window_t w : app.windows) {
            const Client &cl = clients[w];
            if (isShellWindow(cl.info.kind))
                continue;
            const bool regular = isRegularWindow(cl.info.kind, cl.info.skipTaskbar);
            const int rank = int(stacking.indexOf(w)) + 1 + (regular ? 1 << 20 : 0);
            if (rank > bestRank) {
                bestRank = rank;
                best = w;
            }
        }
        return best;
    }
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

QList<RunningApp> X11Workspace::runningApplications() const
{
    d->drain();
    QList<RunningApp> out;
    out.reserve(d->appOrder.size());
    for (qint32 key : d->appOrder)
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
    const App *a = d->find(app);
    if (!a)
        return false;
    // Whatever comes to the front after a hide is told anew, even the application that was
    // in front before it.
    d->toldFrontKey.reset();
    bool withdrawn = false;
    QSet<xcb_window_t> withdrawnNow;
    for (xcb_window_t w : d->parentsFirst(*a)) {
        const Client &cl = d->clients[w];
        if (cl.hidden || cl.info.kind == WindowKind::desktop || cl.info.kind == WindowKind::dock)
            continue;
        if (d->followsParent(*a, cl)) {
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
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = d->atoms.wmChangeState;
        ev.data.data32[0] = XCB_ICCCM_WM_STATE_ICONIC;
        xcb_send_event(d->c, 0, d->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&ev));
        // A window manager may leave a window of a desktop not shown as it is, iconic
        // already in the older state: the newer one minimises it there.
        if (isOnOtherDesktop(d->factsOf(cl)))
            xcb_ewmh_request_change_wm_state(&d->ewmh, d->screen, w, XCB_EWMH_WM_STATE_ADD,
                                             d->ewmh._NET_WM_STATE_HIDDEN, XCB_ATOM_NONE,
                                             XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        d->check(w, false);
    }
    xcb_flush(d->c);
    if (withdrawn) {
        d->queueNotice(Private::NoticeKind::withdrawn, d->runningApp(*a));
        d->noteInSight({});
    }
    d->scheduleDrain();
    return true;
}

bool X11Workspace::unhide(const RunningApp &app)
{
    d->drain();
    const App *a = d->find(app);
    if (!a)
        return false;
    for (xcb_window_t w : d->parentsFirst(*a)) {
        // A hide still under way would take the window off after it was asked back.
        if (d->followUp.goalOf(w) == HideFollowUp::Goal::hidden)
            d->followUp.cancel(w);
        const Client &cl = d->clients[w];
        if (!cl.hidden)
            continue;
        if (cl.withdrawn) {
            // Mapped again, the window manager takes it on afresh.
            giveWindowBack(d->conn, w, cl.mark);
        } else if (isOnOtherDesktop(d->factsOf(cl))) {
            // Back on its own desktop, without showing that desktop (a map or an activation
            // would switch to it).
            xcb_ewmh_request_change_wm_state(&d->ewmh, d->screen, w, XCB_EWMH_WM_STATE_REMOVE,
                                             d->ewmh._NET_WM_STATE_HIDDEN, XCB_ATOM_NONE,
                                             XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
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
        if (d->followUp.goalOf(it.key()) == HideFollowUp::Goal::hidden)
            d->followUp.cancel(it.key());
}

bool X11Workspace::terminate(const RunningApp &app)
{
    d->drain();
    const App *a = d->find(app);
    if (!a)
        return false;
    for (xcb_window_t w : a->windows)
        xcb_ewmh_request_close_window(&d->ewmh, d->screen, w, XCB_CURRENT_TIME,
                                      XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    xcb_flush(d->c);
    d->scheduleDrain();
    return true;
}

bool X11Workspace::activate(const RunningApp &app)
{
    d->drain();
    const App *a = d->find(app);
    if (!a)
        return false;
    const xcb_window_t w = d->bestWindow(*a);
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
    d->remember(*launch, bundleID);
    return true;
}

bool X11Workspace::isLaunching(const QString &bundleID) const
{
    // A window that came since the last look marks its start as shown.
    d->drain();
    return d->launches.isLaunching(bundleID);
}

} // namespace platform
