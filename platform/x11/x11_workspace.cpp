#include "platform/x11/x11_workspace.h"

#include "core/app_identity.h"
#include "platform/hide_follow_up.h"
#include "platform/linux/desktop_launcher.h"
#include "platform/linux/process_files.h"
#include "platform/x11/made_ahead.h"
#include "platform/x11/window_hidden.h"
#include "platform/x11/withdrawn_mark.h"
#include "platform/x11/xcb_reply.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <unistd.h>

namespace platform {

namespace {

enum class WindowKind { normal, dialog, other, desktop, dock, notification };

struct Client {
    xcb_window_t window = 0;
    qint32 key = 0;
    WindowKind kind = WindowKind::normal;
    bool skipTaskbar = false;
    // What the window manager wrote on the window; the current desktop is the root's.
    WindowHiddenFacts facts;
    // The window manager offers to minimise it (a window manager that lists no allowed
    // actions offers everything).
    bool minimisable = true;
    // Taken off the screen here because the window manager would not minimise it: out of
    // the window manager's hands until it is mapped again.
    bool withdrawn = false;
    bool hidden = false;
    // The window it is a dialog of (WM_TRANSIENT_FOR); none for a window of its own.
    xcb_window_t transientFor = XCB_WINDOW_NONE;
    // Its _NET_WM_STATE as last read.
    QList<quint32> states;
    // What a withdrawn window is mapped again with: the window manager drops both when it
    // lets go of the window.
    WithdrawnMark mark;
};

// How many answers of the window manager a hide waits for before it is taken as refused,
// and how long at least: some window managers change the state a moment after handling the
// request (once their minimising animation has run).
constexpr int kAnswersBeforeRefused = 2;
constexpr int kRefusalGraceMs = 2000;
// A window manager that never answers a frame-extents request (kwin) is looked at after this
// long, and from then on without waiting for answers, so what it left undone is mended within
// the grace.
constexpr int kAnswerTimeoutMs = 1000;

struct App {
    qint32 key = 0;
    AppIdentity identity;
    QList<xcb_window_t> windows;
    // Its process runs the same program file as this one.
    bool thisProgram = false;
};

struct Atoms {
    xcb_atom_t wmState = 0;
    xcb_atom_t wmChangeState = 0;
    xcb_atom_t wmClientLeader = 0;
    xcb_atom_t gtkApplicationID = 0;
    xcb_atom_t kdeDesktopFile = 0;
    xcb_atom_t utf8String = 0;
    xcb_atom_t startupID = 0;
    xcb_atom_t withdrawnMark = 0;
    xcb_atom_t stateFocused = 0;
};

// One start of an application by this program, so its windows can be told apart from the
// same program started otherwise (a terminal running an allowed text editor).
struct Launched {
    qint64 pid = 0;
    // The process's start time, so a later process with a reused number is not taken for it.
    QByteArray started;
    QString startupID;
    AppIdentity identity;
    // A window of this start has shown: it is no longer under way.
    bool shown = false;
};

// At most this many starts are remembered; the oldest go first.
constexpr int kRememberedLaunches = 32;

QString propertyText(const XcbReply<xcb_get_property_reply_t> &reply)
{
    xcb_get_property_reply_t *r = reply.get();
    if (!r || r->format != 8)
        return {};
    const int len = xcb_get_property_value_length(r);
    QByteArray bytes(static_cast<const char *>(xcb_get_property_value(r)), len);
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    return QString::fromUtf8(bytes);
}

QList<quint32> propertyCardinals(const XcbReply<xcb_get_property_reply_t> &reply)
{
    xcb_get_property_reply_t *r = reply.get();
    QList<quint32> out;
    if (!r || r->format != 32)
        return out;
    const auto *v = static_cast<const quint32 *>(xcb_get_property_value(r));
    const int n = xcb_get_property_value_length(r) / 4;
    for (int i = 0; i < n; ++i)
        out.append(v[i]);
    return out;
}

QString localHostName()
{
    char buf[256] = {};
    if (gethostname(buf, sizeof buf - 1) != 0)
        return {};
    return QString::fromLocal8Bit(buf);
}

bool processExists(qint32 pid)
{
    return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

// Fields of /proc/PID/stat after the command name (which may hold spaces and brackets):
// [0] is the state, [1] the parent, [19] the start time.
QList<QByteArray> statFields(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return {};
    return text.mid(close + 1).trimmed().split(' ');
}

QByteArray startTimeOf(qint64 pid) { return statFields(pid).value(19); }

qint64 parentOf(qint64 pid) { return statFields(pid).value(1).toLongLong(); }

// The display's connection with the names the workspace needs of the server: the part of
// its start that waits on the server most, and needs nothing of the toolkit.
struct Connection {
    // None when the display could not be opened.
    xcb_connection_t *c = nullptr;
    int screen = 0;
    xcb_ewmh_connection_t ewmh{};
    Atoms atoms;
    // The server's X-Resource extension is recent enough to say which process owns a window.
    bool serverKnowsOwners = false;
};

// What the connection is closed with when nobody took it.
struct ReleaseConnection {
    void operator()(Connection &conn) const
    {
        if (!conn.c)
            return;
        xcb_ewmh_connection_wipe(&conn.ewmh);
        xcb_disconnect(conn.c);
        conn.c = nullptr;
    }
};

// The names the workspace reads besides the window manager's own.
constexpr std::pair<xcb_atom_t Atoms::*, const char *> atomNames[] = {
    {&Atoms::wmState, "WM_STATE"},
    {&Atoms::wmChangeState, "WM_CHANGE_STATE"},
    {&Atoms::wmClientLeader, "WM_CLIENT_LEADER"},
    {&Atoms::gtkApplicationID, "_GTK_APPLICATION_ID"},
    {&Atoms::kdeDesktopFile, "_KDE_NET_WM_DESKTOP_FILE"},
    {&Atoms::utf8String, "UTF8_STRING"},
    {&Atoms::startupID, "_NET_STARTUP_ID"},
    {&Atoms::withdrawnMark, "_SORVANEL_WITHDRAWN"},
    {&Atoms::stateFocused, "_NET_WM_STATE_FOCUSED"},
};

bool serverKnowsOwners(xcb_connection_t *c)
{
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_res_id);
    if (!ext || !ext->present)
        return false;
    const XcbReply<xcb_res_query_version_reply_t> v(
        xcb_res_query_version_reply(c, xcb_res_query_version(c, 1, 2), nullptr));
    return v && (v->server_major > 1 || (v->server_major == 1 && v->server_minor >= 2));
}

// Opens the display (empty: $DISPLAY); no connection when it cannot be opened or its window
// manager's names cannot be read. Asks the server about window owners only when told to.
Connection openConnection(const QByteArray &display, bool askOwners)
{
    Connection conn;
    xcb_connection_t *c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &conn.screen);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return conn;
    }
    // Every name is asked for before the first answer is read: one wait on the server, not
    // one a name.
    xcb_intern_atom_cookie_t *ewmhCookies = xcb_ewmh_init_atoms(c, &conn.ewmh);
    xcb_intern_atom_cookie_t cookies[std::size(atomNames)];
    for (std::size_t i = 0; i < std::size(atomNames); ++i)
        cookies[i] = xcb_intern_atom(c, 0, uint16_t(qstrlen(atomNames[i].second)), atomNames[i].second);
    if (askOwners)
        xcb_prefetch_extension_data(c, &xcb_res_id);
    // A failed answer wipes the window manager's names itself.
    if (!xcb_ewmh_init_atoms_replies(&conn.ewmh, ewmhCookies, nullptr)) {
        xcb_disconnect(c);
        return conn;
    }
    for (std::size_t i = 0; i < std::size(atomNames); ++i) {
        const XcbReply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookies[i], nullptr));
        conn.atoms.*atomNames[i].first = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    conn.serverKnowsOwners = askOwners && serverKnowsOwners(c);
    conn.c = c;
    return conn;
}

MadeAhead<Connection, ReleaseConnection> &connectionAhead()
{
    static MadeAhead<Connection, ReleaseConnection> ahead;
    return ahead;
}

} // namespace

struct X11Workspace::Private {
    X11Workspace *q = nullptr;
    xcb_connection_t *c = nullptr;
    xcb_ewmh_connection_t ewmh{};
    int screen = 0;
    xcb_window_t root = 0;
    Atoms atoms;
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
    QList<Launched> launches;

    // Applications with a regular window in sight, to tell when one comes back into sight.
    QSet<qint32> inSight;
    // Applications come into sight, waiting for the window manager's answer, each with whether
    // the user reached for it meanwhile; those come since the answer was asked for wait for
    // the next one.
    QHash<qint32, bool> sightPending;
    QHash<qint32, bool> sightNext;
    xcb_window_t sightWindow = XCB_WINDOW_NONE;
    bool sightAwaiting = false;
    QTimer *sightTimeout = nullptr;

    // The root's _NET_CURRENT_DESKTOP.
    std::optional<quint32> currentDesktop;
    // Activation requests this workspace sent, by window: the copy the root shows of each is
    // not the user's.
    QHash<xcb_window_t, int> ownActivations;
    // Hides, and returns to a desktop not shown, waiting for the window manager.
    HideFollowUp followUp{[] { return QDeadlineTimer::current().deadline(); },
                          {kAnswersBeforeRefused, kRefusalGraceMs}};
    // The last wait for an answer ran out: this window manager does not answer (kwin), so a
    // grace that ends is looked at without asking again.
    bool answersTimeOut = false;
    // A window of this workspace's own that the window manager answers on.
    xcb_window_t answerWindow = XCB_WINDOW_NONE;
    QTimer *answerTimeout = nullptr;

    enum class NoticeKind { activated, launched, shown, requested, withdrawn, powerOff };
    QList<std::pair<NoticeKind, RunningApp>> notices;
    bool deliveryScheduled = false;

    explicit Private(const QStringList &dirs) : launcher(dirs) {}

    ~Private()
    {
        if (c) {
            xcb_ewmh_connection_wipe(&ewmh);
            xcb_disconnect(c);
        }
    }

    bool init(const X11Workspace::Options &options)
    {
        Connection conn = connectionAhead().take(options.display, [&](const QByteArray &display) {
            return openConnection(display, options.verifyPidWithServer);
        });
        if (!conn.c)
            return false;
        c = conn.c;
        ewmh = conn.ewmh;
        screen = conn.screen;
        root = ewmh.screens[screen]->root;
        atoms = conn.atoms;
        useRes = options.verifyPidWithServer && conn.serverKnowsOwners;
        hostName = localHostName();

        // Changes of the root's properties, and the requests others send the window manager
        // (a task list's activation request among them) without taking its place.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        readCurrentDesktop();
        foundWithdrawn = findWithdrawn();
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

    // Windows an earlier process of this program took off the screen: out of the window
    // manager's list, found through the window tree by their mark. A window manager gives a
    // withdrawn window back to the root, or leaves it in its frame.
    QHash<xcb_window_t, WithdrawnMark> findWithdrawn()
    {
        QHash<xcb_window_t, WithdrawnMark> found;
        QList<xcb_window_t> candidates;
        const XcbReply<xcb_query_tree_reply_t> top(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
        if (!top)
            return found;
        const xcb_window_t *children = xcb_query_tree_children(top.get());
        QList<xcb_query_tree_cookie_t> below;
        for (int i = 0; i < xcb_query_tree_children_length(top.get()); ++i) {
            candidates.append(children[i]);
            below.append(xcb_query_tree_unchecked(c, children[i]));
        }
        for (xcb_query_tree_cookie_t cookie : below) {
            const XcbReply<xcb_query_tree_reply_t> r(xcb_query_tree_reply(c, cookie, nullptr));
            if (!r)
                continue;
            const xcb_window_t *inner = xcb_query_tree_children(r.get());
            for (int i = 0; i < xcb_query_tree_children_length(r.get()); ++i)
                candidates.append(inner[i]);
        }
        QList<xcb_get_property_cookie_t> marks;
        for (xcb_window_t w : candidates)
            marks.append(xcb_get_property_unchecked(c, 0, w, atoms.withdrawnMark, XCB_ATOM_CARDINAL, 0, 256));
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            const std::optional<WithdrawnMark> mark = withdrawnMarkFromValues(propertyCardinals(reply(c, marks[i])));
            if (!mark)
                continue;
            // Mapped meanwhile by its own program: the window manager has it again.
            const XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
                c, xcb_get_window_attributes(c, candidates[i]), nullptr));
            if (!attributes || attributes->map_state != XCB_MAP_STATE_UNMAPPED) {
                xcb_delete_property(c, candidates[i], atoms.withdrawnMark);
                continue;
            }
            found.insert(candidates[i], *mark);
        }
        return found;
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
                    } else if (p->window == answerWindow) {
                        answered = answered || p->atom == ewmh._NET_FRAME_EXTENTS;
                    } else if (p->window == sightWindow && sightWindow != XCB_WINDOW_NONE) {
                        sightAnswered = sightAnswered || p->atom == ewmh._NET_FRAME_EXTENTS;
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
        WindowHiddenFacts facts = cl.facts;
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
        if (answerWindow == XCB_WINDOW_NONE) {
            answerWindow = xcb_generate_id(c);
            const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_create_window(c, XCB_COPY_FROM_PARENT, answerWindow, root, -1, -1, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        }
        xcb_client_message_event_t ask{};
        ask.response_type = XCB_CLIENT_MESSAGE;
        ask.format = 32;
        ask.window = answerWindow;
        ask.type = ewmh._NET_REQUEST_FRAME_EXTENTS;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&ask));
        xcb_flush(c);
        followUp.asked();
        if (!answerTimeout) {
            answerTimeout = new QTimer(q);
            answerTimeout->setSingleShot(true);
            answerTimeout->setInterval(kAnswerTimeoutMs);
            QObject::connect(answerTimeout, &QTimer::timeout, q, [this] {
                if (followUp.isAwaitingAnswer() && !connectionLost()) {
                    answersTimeOut = true;
                    windowManagerAnswered(true);
                }
            });
        }
        answerTimeout->start();
    }

    void windowManagerAnswered(bool timedOut = false)
    {
        if (!followUp.isAwaitingAnswer())
            return;
        answerTimeout->stop();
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
        if (!cl.facts.desktop || !currentDesktop)
            return;
        xcb_ewmh_request_change_wm_desktop(&ewmh, screen, cl.window, *currentDesktop, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        askToActivate(cl.window);
        xcb_ewmh_request_change_wm_desktop(&ewmh, screen, cl.window, *cl.facts.desktop, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    }

    // Takes a window off the screen and out of the window manager's hands (ICCCM: a client
    // withdraws its window by unmapping it and telling the root), until it is mapped again.
    void withdraw(xcb_window_t w)
    {
        const auto cl = clients.find(w);
        if (cl == clients.end())
            return;
        // Kept on the window before it goes: a later process of this program finds it there.
        if (!cl->withdrawn) {
            cl->mark.states = statesToKeep(cl->states, {ewmh._NET_WM_STATE_HIDDEN, atoms.stateFocused});
            cl->mark.desktop = cl->facts.desktop;
            const QList<quint32> values = withdrawnMarkValues(cl->mark);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atoms.withdrawnMark, XCB_ATOM_CARDINAL, 32,
                                uint32_t(values.size()), values.constData());
        }
        cl->withdrawn = true;
        judge(*cl);
        xcb_unmap_window(c, w);
        xcb_unmap_notify_event_t gone{};
        gone.response_type = XCB_UNMAP_NOTIFY;
        gone.event = root;
        gone.window = w;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&gone));
    }

    // Maps a withdrawn window again with the states and desktop it had: the window manager
    // reads them as it takes the window on (a dialog stays modal, a window goes home to its
    // desktop without that desktop being shown).
    void giveBack(const Client &cl)
    {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, cl.window, ewmh._NET_WM_STATE, XCB_ATOM_ATOM, 32,
                            uint32_t(cl.mark.states.size()), cl.mark.states.constData());
        if (cl.mark.desktop)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, cl.window, ewmh._NET_WM_DESKTOP, XCB_ATOM_CARDINAL, 32, 1,
                                &*cl.mark.desktop);
        xcb_delete_property(c, cl.window, atoms.withdrawnMark);
        xcb_map_window(c, cl.window);
    }

    // The windows of an application with each dialog after the window it belongs to, so that
    // given back it finds its parent there.
    QList<xcb_window_t> parentsFirst(const App &app) const
    {
        QList<xcb_window_t> out;
        for (xcb_window_t w : app.windows)
            if (!app.windows.contains(clients[w].transientFor))
                out.append(w);
        for (qsizetype i = 0; i < out.size() && out.size() < app.windows.size(); ++i)
            for (xcb_window_t w : app.windows)
                if (clients[w].transientFor == out[i] && !out.contains(w))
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
        return cl.transientFor != XCB_WINDOW_NONE && cl.transientFor != cl.window
            && app.windows.contains(cl.transientFor);
    }

    // --- state

    qint32 keyOf(xcb_window_t w, qint32 pid, xcb_window_t leader) const
    {
        if (pid > 0)
            return pid;
        if (leader != XCB_WINDOW_NONE)
            return -qint32(leader & 0x7fffffff);
        return -qint32(w & 0x7fffffff);
    }

    struct WindowReplies {
        xcb_get_property_cookie_t pid, machine, leader, wmClass, type, state, wmState, gtk, kde, transient, startup,
            desktop, actions;
        xcb_res_query_client_ids_cookie_t res{};
    };

    WindowReplies request(xcb_window_t w)
    {
        WindowReplies r;
        auto get = [&](xcb_atom_t prop, xcb_atom_t type, uint32_t len) {
            return xcb_get_property_unchecked(c, 0, w, prop, type, 0, len);
        };
        r.pid = get(ewmh._NET_WM_PID, XCB_ATOM_CARDINAL, 1);
        r.machine = get(XCB_ATOM_WM_CLIENT_MACHINE, XCB_GET_PROPERTY_TYPE_ANY, 256);
        r.leader = get(atoms.wmClientLeader, XCB_ATOM_WINDOW, 1);
        r.wmClass = get(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 512);
        r.type = get(ewmh._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 32);
        r.state = get(ewmh._NET_WM_STATE, XCB_ATOM_ATOM, 64);
        r.wmState = get(atoms.wmState, atoms.wmState, 2);
        r.gtk = get(atoms.gtkApplicationID, XCB_GET_PROPERTY_TYPE_ANY, 256);
        r.kde = get(atoms.kdeDesktopFile, XCB_GET_PROPERTY_TYPE_ANY, 512);
        r.transient = get(XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1);
        r.startup = get(atoms.startupID, XCB_GET_PROPERTY_TYPE_ANY, 256);
        r.desktop = get(ewmh._NET_WM_DESKTOP, XCB_ATOM_CARDINAL, 1);
        r.actions = get(ewmh._NET_WM_ALLOWED_ACTIONS, XCB_ATOM_ATOM, 64);
        if (useRes) {
            xcb_res_client_id_spec_t wanted{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            r.res = xcb_res_query_client_ids_unchecked(c, 1, &wanted);
        }
        return r;
    }

    static XcbReply<xcb_get_property_reply_t> reply(xcb_connection_t *c, xcb_get_property_cookie_t cookie)
    {
        return XcbReply<xcb_get_property_reply_t>(xcb_get_property_reply(c, cookie, nullptr));
    }

    // What the window's properties say; `actions` is nothing when the window has no list.
    struct StateProperties {
        QList<quint32> types, states, wmState, desktop;
        std::optional<QList<quint32>> actions;
        xcb_window_t transientFor = XCB_WINDOW_NONE;
        bool transient = false;
    };

    using PropertyReply = XcbReply<xcb_get_property_reply_t>;

    static StateProperties stateProperties(const PropertyReply &type, const PropertyReply &state,
                                           const PropertyReply &wmState, const PropertyReply &transient,
                                           const PropertyReply &desktop, const PropertyReply &actions)
    {
        StateProperties p;
        p.types = propertyCardinals(type);
        p.states = propertyCardinals(state);
        p.wmState = propertyCardinals(wmState);
        const QList<quint32> parents = propertyCardinals(transient);
        p.transient = !parents.isEmpty();
        p.transientFor = parents.isEmpty() ? xcb_window_t(XCB_WINDOW_NONE) : xcb_window_t(parents.first());
        p.desktop = propertyCardinals(desktop);
        if (actions && actions->format == 32)
            p.actions = propertyCardinals(actions);
        return p;
    }

    void applyStates(Client &client, const StateProperties &p)
    {
        const QList<quint32> &types = p.types;
        const QList<quint32> &states = p.states;
        const bool transient = p.transient;
        client.kind = transient ? WindowKind::dialog : WindowKind::normal;
        for (quint32 t : types) { // the first type we understand wins
            if (t == ewmh._NET_WM_WINDOW_TYPE_NORMAL) { client.kind = WindowKind::normal; break; }
            if (t == ewmh._NET_WM_WINDOW_TYPE_DIALOG) { client.kind = WindowKind::dialog; break; }
            if (t == ewmh._NET_WM_WINDOW_TYPE_DESKTOP) { client.kind = WindowKind::desktop; break; }
            if (t == ewmh._NET_WM_WINDOW_TYPE_DOCK) { client.kind = WindowKind::dock; break; }
            if (t == ewmh._NET_WM_WINDOW_TYPE_NOTIFICATION) { client.kind = WindowKind::notification; break; }
            if (t == ewmh._NET_WM_WINDOW_TYPE_UTILITY || t == ewmh._NET_WM_WINDOW_TYPE_TOOLBAR
                || t == ewmh._NET_WM_WINDOW_TYPE_MENU || t == ewmh._NET_WM_WINDOW_TYPE_SPLASH) {
                client.kind = WindowKind::other;
                break;
            }
        }
        client.skipTaskbar = states.contains(ewmh._NET_WM_STATE_SKIP_TASKBAR);
        client.transientFor = p.transientFor;
        client.states = states;
        client.facts.netHidden = states.contains(ewmh._NET_WM_STATE_HIDDEN);
        client.facts.wmState.reset();
        if (!p.wmState.isEmpty()) {
            switch (p.wmState.first()) {
            case XCB_ICCCM_WM_STATE_WITHDRAWN: client.facts.wmState = WindowHiddenFacts::WmState::withdrawn; break;
            case XCB_ICCCM_WM_STATE_NORMAL: client.facts.wmState = WindowHiddenFacts::WmState::normal; break;
            case XCB_ICCCM_WM_STATE_ICONIC: client.facts.wmState = WindowHiddenFacts::WmState::iconic; break;
            default: break;
            }
        }
        client.facts.desktop = p.desktop.isEmpty() ? std::nullopt : std::optional<quint32>(p.desktop.first());
        client.minimisable = !p.actions || p.actions->contains(ewmh._NET_WM_ACTION_MINIMIZE);
        judge(client);
    }

    void refreshStates(const QSet<xcb_window_t> &windows)
    {
        struct Pending {
            xcb_window_t w;
            xcb_get_property_cookie_t type, state, wmState, transient, desktop, actions;
        };
        QList<Pending> pending;
        for (xcb_window_t w : windows) {
            if (!clients.contains(w))
                continue;
            pending.append({w,
                            xcb_get_property_unchecked(c, 0, w, ewmh._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 0, 32),
                            xcb_get_property_unchecked(c, 0, w, ewmh._NET_WM_STATE, XCB_ATOM_ATOM, 0, 64),
                            xcb_get_property_unchecked(c, 0, w, atoms.wmState, atoms.wmState, 0, 2),
                            xcb_get_property_unchecked(c, 0, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
                            xcb_get_property_unchecked(c, 0, w, ewmh._NET_WM_DESKTOP, XCB_ATOM_CARDINAL, 0, 1),
                            xcb_get_property_unchecked(c, 0, w, ewmh._NET_WM_ALLOWED_ACTIONS, XCB_ATOM_ATOM, 0, 64)});
        }
        for (const Pending &p : pending) {
            const StateProperties props = stateProperties(reply(c, p.type), reply(c, p.state), reply(c, p.wmState),
                                                          reply(c, p.transient), reply(c, p.desktop),
                                                          reply(c, p.actions));
            auto it = clients.find(p.w);
            if (it != clients.end())
                applyStates(*it, props);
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
                (sightAwaiting ? sightNext : sightPending).insert(key, false);
                fresh = true;
            }
        inSight = std::move(now);
        if (fresh) {
            noteReach(activeWindow);
            askWhoIsInFront();
        }
    }

    // --- coming into sight: the user's reach, or by itself

    // An application that comes into sight is judged once the window manager has answered a
    // request sent after it: by then it has made the window it brought back the active one, if
    // it did (a switcher, a task list). Judged at once, the window would be hidden again while
    // the front still reads as before, and the reach lost.
    void askWhoIsInFront()
    {
        if (sightAwaiting || sightPending.isEmpty())
            return;
        if (sightWindow == XCB_WINDOW_NONE) {
            sightWindow = xcb_generate_id(c);
            const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_create_window(c, XCB_COPY_FROM_PARENT, sightWindow, root, -1, -1, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
            sightTimeout = new QTimer(q);
            sightTimeout->setSingleShot(true);
            sightTimeout->setInterval(kAnswerTimeoutMs);
            QObject::connect(sightTimeout, &QTimer::timeout, q, [this] {
                if (sightAwaiting && !connectionLost()) {
                    refreshActive(false);
                    judgeSight();
                }
            });
        }
        xcb_client_message_event_t ask{};
        ask.response_type = XCB_CLIENT_MESSAGE;
        ask.format = 32;
        ask.window = sightWindow;
        ask.type = ewmh._NET_REQUEST_FRAME_EXTENTS;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&ask));
        xcb_flush(c);
        sightAwaiting = true;
        sightTimeout->start();
    }

    // The window became the active one, or someone asked for it, while its application waits
    // to be judged: the user reached for it.
    void noteReach(xcb_window_t w)
    {
        const auto cl = clients.constFind(w);
        if (cl == clients.constEnd())
            return;
        for (QHash<qint32, bool> *pending : {&sightPending, &sightNext}) {
            const auto it = pending->find(cl->key);
            if (it != pending->end())
                *it = true;
        }
    }

    void judgeSight()
    {
        if (!sightAwaiting)
            return;
        sightAwaiting = false;
        sightTimeout->stop();
        const QHash<qint32, bool> judged = std::exchange(sightPending, std::exchange(sightNext, {}));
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

        // New windows, their properties requested all at once.
        QList<std::pair<xcb_window_t, WindowReplies>> pending;
        // Destruction is watched too: the server hands a dead window's id to the next
        // client, and only the destroy event tells the two apart.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        for (xcb_window_t w : windows) {
            if (clients.contains(w))
                continue;
            xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
            pending.append({w, request(w)});
        }
        QList<qint32> launched;
        bool retryList = false;
        for (auto &[w, r] : pending) {
            const XcbReply<xcb_get_property_reply_t> pidR = reply(c, r.pid);
            const XcbReply<xcb_get_property_reply_t> machineR = reply(c, r.machine);
            const XcbReply<xcb_get_property_reply_t> leaderR = reply(c, r.leader);
            const XcbReply<xcb_get_property_reply_t> classR = reply(c, r.wmClass);
            const XcbReply<xcb_get_property_reply_t> typeR = reply(c, r.type);
            const XcbReply<xcb_get_property_reply_t> stateR = reply(c, r.state);
            const XcbReply<xcb_get_property_reply_t> wmStateR = reply(c, r.wmState);
            const XcbReply<xcb_get_property_reply_t> gtkR = reply(c, r.gtk);
            const XcbReply<xcb_get_property_reply_t> kdeR = reply(c, r.kde);
            const XcbReply<xcb_get_property_reply_t> transientR = reply(c, r.transient);
            const XcbReply<xcb_get_property_reply_t> startupR = reply(c, r.startup);
            const XcbReply<xcb_get_property_reply_t> desktopR = reply(c, r.desktop);
            const XcbReply<xcb_get_property_reply_t> actionsR = reply(c, r.actions);

            // Every read failed: the window is gone, or not there yet for us. Leave it out
            // and read the list again shortly.
            if (!pidR && !machineR && !leaderR && !classR && !typeR && !stateR && !wmStateR
                && !gtkR && !kdeR && !transientR && !startupR) {
                if (useRes)
                    xcb_discard_reply(c, r.res.sequence);
                retryList = true;
                continue;
            }

            // The server knows which process owns a local client's window. Its answer is
            // used when that process is visible here; a client the server cannot place (over
            // the network) gets no pid at all, whatever it claims.
            qint32 pid = 0;
            bool trustClaim = !useRes;
            if (useRes) {
                const XcbReply<xcb_res_query_client_ids_reply_t> res(xcb_res_query_client_ids_reply(c, r.res, nullptr));
                if (res) {
                    xcb_res_client_id_value_iterator_t it = xcb_res_query_client_ids_ids_iterator(res.get());
                    for (; it.rem; xcb_res_client_id_value_next(&it)) {
                        // The id's kind leads each value (a standard-layout first member).
                        const auto *kind = reinterpret_cast<const xcb_res_client_id_spec_t *>(it.data);
                        if ((kind->mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)
                            && xcb_res_client_id_value_value_length(it.data) >= 1) {
                            pid = qint32(*xcb_res_client_id_value_value(it.data));
                            break;
                        }
                    }
                }
                // A server in another process namespace gives numbers that mean nothing
                // here; then only the windows' own word is left.
                if (pid > 0 && !processExists(pid)) {
                    pid = 0;
                    trustClaim = true;
                }
            }
            if (trustClaim) {
                // A window's own claim counts only when it says it runs on this machine.
                const QList<quint32> pids = propertyCardinals(pidR);
                if (!pids.isEmpty() && propertyText(machineR) == hostName)
                    pid = qint32(pids.first());
            }
            if (!processExists(pid))
                pid = 0;

            const QList<quint32> leaders = propertyCardinals(leaderR);
            Client client;
            client.window = w;
            client.key = keyOf(w, pid, leaders.isEmpty() ? xcb_window_t(XCB_WINDOW_NONE) : xcb_window_t(leaders.first()));
            // A window of this program's own launch belongs to the launched application. One
            // known only by its start-up id lives in another application's process (a
            // terminal server): it is an application of its own.
            Launched *launch = launchedFrom(pid);
            if (!launch) {
                launch = launchedWithID(propertyText(startupR));
                if (launch)
                    client.key = -qint32(w & 0x7fffffff);
            }
            if (launch)
                launch->shown = true;
            applyStates(client, stateProperties(typeR, stateR, wmStateR, transientR, desktopR, actionsR));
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
                WindowIdentityHints hints;
                hints.gtkApplicationID = propertyText(gtkR);
                hints.kdeDesktopFile = propertyText(kdeR);
                if (classR && classR->format == 8) {
                    const QByteArray raw(static_cast<const char *>(xcb_get_property_value(classR.get())),
                                         xcb_get_property_value_length(classR.get()));
                    const QList<QByteArray> parts = raw.split('\0');
                    hints.wmClassInstance = QString::fromUtf8(parts.value(0));
                    hints.wmClassClass = QString::fromUtf8(parts.value(1));
                }
                hints.executablePath = executableOf(pid);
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
        Launched l;
        l.pid = launch.pid;
        l.started = startTimeOf(launch.pid);
        l.startupID = launch.startupID;
        const DesktopEntry *entry = launcher.index().byID(bundleID);
        l.identity = AppIdentity{bundleID, entry ? entry->name : bundleID, entry ? entry->path : QString()};
        launches.append(l);
        while (launches.size() > kRememberedLaunches)
            launches.removeFirst();
    }

    // The launch whose process is `pid` or one of its ancestors (read from /proc, never
    // signalled). A launch whose process has ended matches nothing: its number may be reused.
    Launched *launchedFrom(qint64 pid)
    {
        if (launches.isEmpty())
            return nullptr;
        for (int depth = 0; pid > 1 && depth < 64; ++depth) {
            for (Launched &l : launches) {
                if (l.pid == pid && !l.started.isEmpty() && startTimeOf(pid) == l.started)
                    return &l;
            }
            pid = parentOf(pid);
        }
        return nullptr;
    }

    Launched *launchedWithID(const QString &startupID)
    {
        if (startupID.isEmpty())
            return nullptr;
        for (Launched &l : launches) {
            if (l.startupID == startupID)
                return &l;
        }
        return nullptr;
    }

    std::optional<qint32> frontKeyFor(xcb_window_t w) const
    {
        const auto it = clients.constFind(w);
        if (it == clients.constEnd())
            return std::nullopt;
        switch (it->kind) {
        case WindowKind::desktop:
        case WindowKind::dock:
        case WindowKind::notification:
            return std::nullopt;
        default:
            return it->key;
        }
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

        bool regular = false;
        bool allRegularHidden = true;
        bool allHidden = true;
        bool onlyShellWindows = true;
        for (xcb_window_t w : app.windows) {
            const Client &cl = clients[w];
            const bool isRegularWindow =
                (cl.kind == WindowKind::normal || cl.kind == WindowKind::dialog) && !cl.skipTaskbar;
            regular = regular || isRegularWindow;
            if (isRegularWindow && !cl.hidden)
                allRegularHidden = false;
            if (!cl.hidden)
                allHidden = false;
            if (cl.kind != WindowKind::desktop && cl.kind != WindowKind::dock
                && cl.kind != WindowKind::notification)
                onlyShellWindows = false;
        }
        r.activationPolicy = regular ? ActivationPolicy::regular
            : onlyShellWindows      ? ActivationPolicy::prohibited
                                    : ActivationPolicy::accessory;
        r.isHidden = regular ? allRegularHidden : allHidden;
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
            if (cl.kind == WindowKind::desktop || cl.kind == WindowKind::dock
                || cl.kind == WindowKind::notification)
                continue;
            const bool isRegularWindow =
                (cl.kind == WindowKind::normal || cl.kind == WindowKind::dialog) && !cl.skipTaskbar;
            const int rank = int(stacking.indexOf(w)) + 1 + (isRegularWindow ? 1 << 20 : 0);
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
    connectionAhead().start(display, [](const QByteArray &d) { return openConnection(d, true); });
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
        if (cl.hidden || cl.kind == WindowKind::desktop || cl.kind == WindowKind::dock)
            continue;
        if (d->followsParent(*a, cl)) {
            // A dialog goes with its parent: taken off with it, else minimised with it (many
            // window managers offer no minimising of a dialog of its own). One left in sight
            // is taken off once the window manager has answered.
            if (withdrawnNow.contains(cl.transientFor)) {
                d->withdraw(w);
                withdrawnNow.insert(w);
            } else {
                d->check(w, false);
            }
            continue;
        }
        // A window manager that offers no minimising would leave it in sight.
        if (!cl.minimisable) {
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
            d->giveBack(cl);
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
    return std::any_of(d->launches.cbegin(), d->launches.cend(), [&](const Launched &l) {
        return !l.shown && l.identity.bundleID == bundleID && !l.started.isEmpty() && startTimeOf(l.pid) == l.started;
    });
}

} // namespace platform
