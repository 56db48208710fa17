/*
 * Tracks windows through the wlr foreign-toplevel protocol and hides, shows, closes and activates
 * them on request. connectNow() opens the display and pump() dispatches its events; a window's
 * facts gather in its Handle and reach the ToplevelBook at its done event, which also yields the
 * notices. Hiding asks for minimising first and, after a grace period, falls back to sway's
 * scratchpad through SwayIpc for windows still in sight. When the display connection breaks,
 * lost() clears what was known and a timer tries again. Late answers to a hide are checked against
 * hideRound and a QPointer.
 */
#include "platform/wayland/wlr_toplevel_workspace.h"

#include "platform/wayland/map_focus.h"
#include "platform/wayland/sway_ipc.h"
#include "platform/wayland/sway_tree.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <map>
#include <wayland-client.h>

namespace platform {

namespace {
// The newest version the listeners below are bound for. The bind takes the smaller number: an
// offer of 2 binds 2, an offer of 5 binds 3.
constexpr uint32_t kManagerVersion = 3;

// One window of the compositor. Its address is the listeners' data pointer, so it must not move:
// the map owns it through a unique_ptr.
struct Handle {
    WlrToplevelWorkspace::Private *d = nullptr;
    zwlr_foreign_toplevel_handle_v1 *handle = nullptr;
    quint64 id = 0;
    // As the compositor told it so far; its id is `id`.
    ToplevelWindow facts;
    // Whether the compositor was asked to show this shield full screen.
    bool fullscreenAsked = false;
};

// Where a window the backend put in sway's scratchpad came from.
struct Withdrawal {
    // The sway container id, not the book's window id; 0 means none was found.
    qint64 container = 0;
    swayIpc::Place place;
};

bool commandSucceeded(const std::optional<QJsonDocument> &answer)
{
    // sway gives one result for each command in the list; one failure, a missing flag or an empty
    // list counts as a failure of the whole.
    if (!answer || !answer->isArray() || answer->array().isEmpty())
        return false;
    for (const QJsonValue &v : answer->array())
        if (!v.toObject().value(QLatin1String("success")).toBool())
            return false;
    return true;
}
} // namespace

struct WlrToplevelWorkspace::Private {
    WlrToplevelWorkspace *q = nullptr;
    Options options;
    wl_display *display = nullptr;
    wl_registry *registry = nullptr;
    zwlr_foreign_toplevel_manager_v1 *manager = nullptr;
    wl_seat *seat = nullptr;
    // Answered once the compositor has listed the windows that were there when the manager
    // was bound; until then nothing the list brings is news.
    wl_callback *listing = nullptr;
    bool listed = false;
    std::unique_ptr<QSocketNotifier> notifier;
    // Fires once; a failed connectNow() starts it again, so retries go on until one works.
    QTimer reconnect;
    QTimer flushLater;
    QTimer shieldCheck;
    ToplevelBook &book;
    MapFocus mapFocus;
    std::map<quint64, std::unique_ptr<Handle>> handles;
    // Runs on across reconnects, so an id held by a pending hide cannot name a window of the next
    // connection.
    quint64 nextId = 1;
    SwayIpc sway;
    // Where to put each withdrawn window back, by the book's window id. An entry can outlive the
    // withdrawn mark, as a focus report clears only the mark; isWithdrawn() decides, and stale
    // entries are swept later.
    QHash<quint64, Withdrawal> withdrawals;
    // Counts the session ends: a hide asked for before the last one carries nothing out after
    // it, and a window its move took to the scratchpad meanwhile comes straight back.
    quint64 hideRound = 0;

    Private(WlrToplevelWorkspace *owner, const Options &o)
        : q(owner), options(o), book(owner->book()), sway(o.swaySocket)
    {
        reconnect.setSingleShot(true);
        reconnect.setInterval(options.reconnectMs);
        QObject::connect(&reconnect, &QTimer::timeout, q, [this] { connectNow(); });
        flushLater.setSingleShot(true);
        flushLater.setInterval(10);
        QObject::connect(&flushLater, &QTimer::timeout, q, [this] { flush(); });
        // One look after a burst of reports, so a window that keeps asking is answered once each time.
        shieldCheck.setSingleShot(true);
        shieldCheck.setInterval(0);
        QObject::connect(&shieldCheck, &QTimer::timeout, q, [this] { keepShieldActive(); });
    }

    bool connectNow();
    void lost();
    void pump();
    void flush();
    void deliver(const ToplevelBook::Notices &found)
    {
        // The windows open before the connection were neither launched nor shown by anyone now.
        if (listed)
            q->tell(found);
    }
    void withdrawRefused(const QList<quint64> &windows, quint64 round);
    bool isOwn(const Handle &h) const
    {
        return bundleIDForAppId(h.facts.applicationID).compare(options.ownAppId, Qt::CaseInsensitive) == 0;
    }
    // An empty shieldTitle means no shields; without that test startsWith() would match every
    // title.
    bool isShield(const Handle &h) const
    {
        return isOwn(h) && !options.shieldTitle.isEmpty() && h.facts.title.startsWith(options.shieldTitle);
    }
    void keepShieldActive();
    // Takes a window the backend put in the scratchpad out again, as it stood; `then` runs once
    // sway has carried that out, or at once when there is nothing to take out.
    void putBack(quint64 window, const std::function<void()> &then = {});
    void activateNow(quint64 window);
    Handle *handleOf(quint64 id) const
    {
        const auto found = handles.find(id);
        return found == handles.end() ? nullptr : found->second.get();
    }

    static void onGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version);
    static void onGlobalRemove(void *, wl_registry *, uint32_t) {}
    // Ends the initial listing: from here on deliver() passes notices. The pointer is cleared so
    // that lost() and the destructor do not destroy the callback a second time.
    static void onListed(void *data, wl_callback *callback, uint32_t)
    {
        auto *d = static_cast<Private *>(data);
        wl_callback_destroy(callback);
        if (d->listing == callback)
            d->listing = nullptr;
        d->listed = true;
    }
    static void onToplevel(void *data, zwlr_foreign_toplevel_manager_v1 *, zwlr_foreign_toplevel_handle_v1 *handle);
    static void onFinished(void *data, zwlr_foreign_toplevel_manager_v1 *manager);
    // Only gathered here: the book sees title, id and state together at done, not half an update.
    static void onTitle(void *data, zwlr_foreign_toplevel_handle_v1 *, const char *title)
    {
        static_cast<Handle *>(data)->facts.title = QString::fromUtf8(title);
    }
    static void onAppId(void *data, zwlr_foreign_toplevel_handle_v1 *, const char *appId)
    {
        static_cast<Handle *>(data)->facts.applicationID = QString::fromUtf8(appId);
    }
    static void onOutputEnter(void *, zwlr_foreign_toplevel_handle_v1 *, wl_output *) {}
    static void onOutputLeave(void *, zwlr_foreign_toplevel_handle_v1 *, wl_output *) {}
    static void onState(void *data, zwlr_foreign_toplevel_handle_v1 *, wl_array *state)
    {
        auto *h = static_cast<Handle *>(data);
        // The array names the states that hold now, so one that is absent must turn false. Its
        // size is in bytes: 8 bytes are two states.
        h->facts.focused = h->facts.minimised = h->facts.fullscreen = false;
        const auto *values = static_cast<const uint32_t *>(state->data);
        for (size_t i = 0; i < state->size / sizeof(uint32_t); ++i) {
            switch (values[i]) {
            case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED: h->facts.focused = true; break;
            case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED: h->facts.minimised = true; break;
            case ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_FULLSCREEN: h->facts.fullscreen = true; break;
            default: break;
            }
        }
    }
    static void onDone(void *data, zwlr_foreign_toplevel_handle_v1 *)
    {
        auto *h = static_cast<Handle *>(data);
        // The book is told first: mapFocus is given the withdrawn mark as report() left it, and a
        // focused window has just lost that mark.
        ToplevelBook::Notices notices = h->d->book.report(h->facts);
        // The keyboard sway gives a window as it maps is no reach.
        if (h->d->mapFocus.report(h->id, h->facts.focused, h->facts.minimised || h->d->book.isWithdrawn(h->id),
                                  h->d->listed))
            notices.activated.clear();
        h->d->deliver(notices);
        h->d->shieldCheck.start();
    }
    static void onClosed(void *data, zwlr_foreign_toplevel_handle_v1 *)
    {
        auto *h = static_cast<Handle *>(data);
        // Copied out of the Handle first, as the erase at the end frees it.
        Private *d = h->d;
        const quint64 id = h->id;
        d->book.remove(id);
        d->withdrawals.remove(id);
        d->mapFocus.forget(id);
        zwlr_foreign_toplevel_handle_v1_destroy(h->handle);
        d->handles.erase(id);
    }
    static void onParent(void *, zwlr_foreign_toplevel_handle_v1 *, zwlr_foreign_toplevel_handle_v1 *) {}
};

namespace {
const wl_registry_listener kRegistryListener = {WlrToplevelWorkspace::Private::onGlobal,
                                                WlrToplevelWorkspace::Private::onGlobalRemove};
const wl_callback_listener kListedListener = {WlrToplevelWorkspace::Private::onListed};
const zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {WlrToplevelWorkspace::Private::onToplevel,
                                                                    WlrToplevelWorkspace::Private::onFinished};
// Entries stand in the protocol's event order. Those with nothing to do are still filled in, as
// libwayland calls through the table and has no default.
const zwlr_foreign_toplevel_handle_v1_listener kHandleListener = {
    WlrToplevelWorkspace::Private::onTitle,       WlrToplevelWorkspace::Private::onAppId,
    WlrToplevelWorkspace::Private::onOutputEnter, WlrToplevelWorkspace::Private::onOutputLeave,
    WlrToplevelWorkspace::Private::onState,       WlrToplevelWorkspace::Private::onDone,
    WlrToplevelWorkspace::Private::onClosed,      WlrToplevelWorkspace::Private::onParent,
};
} // namespace

void WlrToplevelWorkspace::Private::onGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface,
                                             uint32_t version)
{
    auto *d = static_cast<Private *>(data);
    const QByteArray which(interface);
    if (which == zwlr_foreign_toplevel_manager_v1_interface.name && !d->manager) {
        d->manager = static_cast<zwlr_foreign_toplevel_manager_v1 *>(wl_registry_bind(
            registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, kManagerVersion)));
        zwlr_foreign_toplevel_manager_v1_add_listener(d->manager, &kManagerListener, d);
        // The compositor lists the present windows as it binds: the answer comes after them.
        d->listing = wl_display_sync(d->display);
        wl_callback_add_listener(d->listing, &kListedListener, d);
    } else if (which == wl_seat_interface.name && !d->seat) {
        d->seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    }
}

void WlrToplevelWorkspace::Private::onToplevel(void *data, zwlr_foreign_toplevel_manager_v1 *,
                                               zwlr_foreign_toplevel_handle_v1 *handle)
{
    auto *d = static_cast<Private *>(data);
    auto h = std::make_unique<Handle>();
    h->d = d;
    h->handle = handle;
    h->id = d->nextId++;
    h->facts.id = h->id;
    // Attached while the toplevel event is still being handled, so the title, id and state that
    // follow find a listener. The book hears of the window only at its first done.
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kHandleListener, h.get());
    d->handles.emplace(h->id, std::move(h));
}

void WlrToplevelWorkspace::Private::onFinished(void *data, zwlr_foreign_toplevel_manager_v1 *manager)
{
    auto *d = static_cast<Private *>(data);
    zwlr_foreign_toplevel_manager_v1_destroy(manager);
    if (d->manager == manager)
        d->manager = nullptr;
}

bool WlrToplevelWorkspace::Private::connectNow()
{
    display = wl_display_connect(options.display.isEmpty() ? nullptr : options.display.constData());
    if (!display) {
        // In create() this failure ends the attempt, as the workspace is dropped along with its
        // timer; the retry matters after lost().
        reconnect.start();
        return false;
    }
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, this);
    notifier = std::make_unique<QSocketNotifier>(wl_display_get_fd(display), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, q, [this] { pump(); });
    // Sends the registry request now; until it goes out the compositor has nothing to answer and
    // pump() would not wake.
    flush();
    return true;
}

void WlrToplevelWorkspace::Private::lost()
{
    // The notifier goes before wl_display_disconnect() closes the descriptor it watches, and the
    // proxies go before the display they belong to.
    notifier.reset();
    for (auto &[id, h] : handles)
        zwlr_foreign_toplevel_handle_v1_destroy(h->handle);
    handles.clear();
    for (const RunningApp &app : book.applications())
        for (quint64 w : book.windowsOf(app.pid))
            book.remove(w);
    withdrawals.clear();
    mapFocus.clear();
    if (listing)
        wl_callback_destroy(listing);
    listing = nullptr;
    listed = false;
    if (manager)
        zwlr_foreign_toplevel_manager_v1_destroy(manager);
    if (seat)
        wl_seat_destroy(seat);
    if (registry)
        wl_registry_destroy(registry);
    manager = nullptr;
    seat = nullptr;
    registry = nullptr;
    if (display)
        wl_display_disconnect(display);
    display = nullptr;
    // A compositor that restarts comes back on the same socket.
    reconnect.start();
}

void WlrToplevelWorkspace::Private::pump()
{
    if (!display)
        return;
    // A read can be prepared only once the queue is empty, so pending events are dispatched first.
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0)
            return lost();
    }
    wl_display_flush(display);
    // Woken because the socket is readable: reading takes what is there and never waits.
    if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0)
        return lost();
    flush();
}

void WlrToplevelWorkspace::Private::flush()
{
    if (!display)
        return;
    // On a real failure lost() runs later from the event loop, so the caller finishes with its
    // handles and display in place. A full buffer is only retried.
    if (wl_display_flush(display) < 0) {
        if (errno == EAGAIN)
            flushLater.start();
        else
            QTimer::singleShot(0, q, [this] { lost(); });
    }
}

// A shield is made full screen on its output once. While one shows, the keyboard belongs to
// the program: whenever another program's window, or none, becomes the active one, the newest
// shield is activated again.
void WlrToplevelWorkspace::Private::keepShieldActive()
{
    if (!display)
        return;
    Handle *shield = nullptr;
    bool ownActive = false;
    for (const auto &[id, h] : handles) {
        if (!isOwn(*h))
            continue;
        // One of the program's windows (a shield, a panel above it) already has the keyboard.
        ownActive = ownActive || h->facts.focused;
        if (!isShield(*h))
            continue;
        // The map runs in rising id order and ids only grow, so the last shield kept is the
        // newest.
        shield = h.get();
        // The request exists only from a certain protocol version; sending it on an older binding
        // is a protocol error, which ends the connection. fullscreenAsked stops a repeat on each
        // report while the compositor has not complied.
        if (!h->facts.fullscreen && !h->fullscreenAsked
            && zwlr_foreign_toplevel_handle_v1_get_version(h->handle)
                   >= ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_SET_FULLSCREEN_SINCE_VERSION) {
            // The compositor picks the output; each shield already stands on its own.
            zwlr_foreign_toplevel_handle_v1_set_fullscreen(h->handle, nullptr);
            h->fullscreenAsked = true;
        }
    }
    // A success comes back as a report with one of the own windows focused; the check that follows
    // then finds ownActive set and stops there.
    if (shield && !ownActive && seat)
        zwlr_foreign_toplevel_handle_v1_activate(shield->handle, seat);
    flush();
}

// Moves windows that would not minimise to sway's scratchpad in two round trips: the tree gives a
// window's container and place, then a command moves it. The window is marked withdrawn only once
// sway confirms.
void WlrToplevelWorkspace::Private::withdrawRefused(const QList<quint64> &windows, quint64 round)
{
    if (windows.isEmpty())
        return;
    QPointer<WlrToplevelWorkspace> self(q);
    sway.send(swayIpc::getTree, {}, [this, self, windows, round](std::optional<QJsonDocument> tree) {
        // self comes first: this is freed along with the workspace, so hideRound may be read only
        // while self holds.
        if (!self || !tree || round != hideRound)
            return;
        // A window the user brought back from the scratchpad is no longer there to put back.
        for (auto it = withdrawals.begin(); it != withdrawals.end();)
            it = book.isWithdrawn(it.key()) ? std::next(it) : withdrawals.erase(it);
        // Containers already in the scratchpad or picked in this pass are ruled out, so two
        // windows with the same id and title do not share one.
        QList<qint64> taken;
        for (const Withdrawal &w : std::as_const(withdrawals))
            taken.append(w.container);
        for (quint64 window : windows) {
            const std::optional<ToplevelWindow> facts = book.window(window);
            if (!facts || facts->minimised || book.isWithdrawn(window))
                continue;
            Withdrawal withdrawal;
            withdrawal.container =
                swayIpc::findContainer(*tree, facts->applicationID, facts->title, taken, &withdrawal.place);
            if (withdrawal.container == 0)
                continue;
            taken.append(withdrawal.container);
            const QByteArray command = "[con_id=" + QByteArray::number(withdrawal.container) + "] move scratchpad";
            sway.send(swayIpc::runCommand, command,
                      [this, self, window, withdrawal, round](std::optional<QJsonDocument> answer) {
                          const std::optional<ToplevelWindow> now = self ? book.window(window) : std::nullopt;
                          // Gone, or already taken out again by the user before the answer came.
                          if (!self || !commandSucceeded(answer) || !now || now->focused)
                              return;
                          // Recorded before the round is compared, as putBack() needs both the
                          // entry and the mark to act.
                          withdrawals.insert(window, withdrawal);
                          book.setWithdrawn(window, true);
                          if (round != hideRound) {
                              putBack(window);
                              return;
                          }
                          if (const std::optional<RunningApp> app = book.applicationOf(window))
                              q->tell(WorkspaceNotices::Kind::withdrawn, *app);
                      });
        }
    });
}

void WlrToplevelWorkspace::Private::putBack(quint64 window, const std::function<void()> &then)
{
    const auto found = withdrawals.constFind(window);
    // The user already brought it back from the scratchpad.
    if (found == withdrawals.constEnd() || !book.isWithdrawn(window)) {
        withdrawals.remove(window);
        if (then)
            then();
        return;
    }
    const Withdrawal w = *found;
    withdrawals.erase(found);
    // Cleared before sway answers, so a second call meanwhile finds nothing to take out and sends
    // no second command.
    book.setWithdrawn(window, false);
    // Container 12, tiled on workspace 2, gives: [con_id=12] scratchpad show, floating disable,
    // move container to workspace "2". Showing comes first, as it brings the window up floating on
    // the current workspace; the later steps undo that.
    QString command = QStringLiteral("[con_id=%1] scratchpad show").arg(w.container);
    if (!w.place.floating)
        command += QStringLiteral(", floating disable");
    // sway's internal workspaces, such as the scratchpad's, begin with __i3; a window that came
    // from one is not moved back there.
    if (!w.place.workspace.isEmpty() && !w.place.workspace.startsWith(QLatin1String("__i3")))
        command += QStringLiteral(", move container to workspace ") + swayIpc::quoted(w.place.workspace);
    // The callback runs whatever sway answered, so an activation still follows a failed command.
    sway.send(swayIpc::runCommand, command.toUtf8(), [then](std::optional<QJsonDocument>) {
        if (then)
            then();
    });
}

void WlrToplevelWorkspace::Private::activateNow(quint64 window)
{
    Handle *h = handleOf(window);
    if (!h || !seat)
        return;
    zwlr_foreign_toplevel_handle_v1_activate(h->handle, seat);
    flush();
}

WlrToplevelWorkspace::WlrToplevelWorkspace(const Options &options)
    : CompositorWorkspace(options.applicationDirs, options.ownAppId), d(std::make_unique<Private>(this, options))
{}

std::unique_ptr<WlrToplevelWorkspace> WlrToplevelWorkspace::create(const Options &options)
{
    Options o = options;
    // An explicit socket wins over the environment. With neither, sway stays unconfigured and
    // hide() can only ask for minimising.
    if (o.swaySocket.isEmpty())
        o.swaySocket = qEnvironmentVariable("SWAYSOCK");
    std::unique_ptr<WlrToplevelWorkspace> workspace(new WlrToplevelWorkspace(o));
    if (!workspace->d->connectNow())
        return nullptr;
    return workspace;
}

std::unique_ptr<WlrToplevelWorkspace> WlrToplevelWorkspace::create()
{
    return create(Options{});
}

WlrToplevelWorkspace::~WlrToplevelWorkspace()
{
    // The same teardown order as in lost(), but the reconnect timer is stopped rather than
    // started.
    d->reconnect.stop();
    d->shieldCheck.stop();
    d->notifier.reset();
    for (auto &[id, h] : d->handles)
        zwlr_foreign_toplevel_handle_v1_destroy(h->handle);
    d->handles.clear();
    if (d->listing)
        wl_callback_destroy(d->listing);
    if (d->manager)
        zwlr_foreign_toplevel_manager_v1_destroy(d->manager);
    if (d->seat)
        wl_seat_destroy(d->seat);
    if (d->registry)
        wl_registry_destroy(d->registry);
    if (d->display)
        wl_display_disconnect(d->display);
}

// Gives nothing while another program's window holds only map focus; otherwise the book decides.
// This program's own windows are exempt from that rule.
std::optional<RunningApp> WlrToplevelWorkspace::frontmostApplication() const
{
    // A window that has the keyboard only because it just mapped is not in front by anyone's reach.
    for (const auto &[id, h] : d->handles)
        if (h->facts.focused && d->mapFocus.holdsMapFocus(id))
            if (const std::optional<RunningApp> app = d->book.applicationOf(id); app && !app->isThisProgram)
                return std::nullopt;
    return d->book.frontmost();
}

// True means the request went out, not that the windows are hidden. How it ended is looked at
// after minimiseGraceMs: windows still in sight go to withdrawRefused(), or without sway bring a
// keptInSight notice.
bool WlrToplevelWorkspace::hide(const RunningApp &app)
{
    const QList<quint64> windows = d->book.windowsOf(app.pid);
    if (windows.isEmpty() || !d->display)
        return false;
    for (quint64 w : windows)
        if (Handle *h = d->handleOf(w))
            zwlr_foreign_toplevel_handle_v1_set_minimized(h->handle);
    d->flush();
    // A compositor that keeps the window in sight once it had time to answer refused.
    QPointer<WlrToplevelWorkspace> self(this);
    // The round is copied at the time of the hide: if it was 4 and cancelPendingHides() makes it
    // 5, the timer does nothing.
    QTimer::singleShot(d->options.minimiseGraceMs, this, [self, windows, round = d->hideRound] {
        if (!self || round != self->d->hideRound)
            return;
        QList<quint64> refused;
        for (quint64 w : windows) {
            const std::optional<ToplevelWindow> facts = self->d->book.window(w);
            if (facts && !facts->minimised && !self->d->book.isWithdrawn(w))
                refused.append(w);
        }
        if (self->d->sway.isConfigured())
            self->d->withdrawRefused(refused, round);
        else if (!refused.isEmpty())
            // Nothing else takes a window off the screen here.
            if (const std::optional<RunningApp> app = self->d->book.applicationOf(refused.first()))
                self->tell(WorkspaceNotices::Kind::keptInSight, *app);
    });
    return true;
}

bool WlrToplevelWorkspace::unhide(const RunningApp &app)
{
    const QList<quint64> windows = d->book.windowsOf(app.pid);
    if (windows.isEmpty() || !d->display)
        return false;
    for (quint64 w : windows) {
        // Windows of one application can be hidden by different means, so each is brought back by
        // its own. putBack() merely drops a stale record.
        if (d->withdrawals.contains(w)) {
            d->putBack(w);
        } else if (Handle *h = d->handleOf(w)) {
            zwlr_foreign_toplevel_handle_v1_unset_minimized(h->handle);
        }
    }
    d->flush();
    return true;
}

// Only the count changes. The pending steps compare their own copy with it: a waiting timer or
// tree answer stops, while a move that sway confirms afterwards is recorded and undone.
void WlrToplevelWorkspace::cancelPendingHides()
{
    ++d->hideRound;
}

// Asks each window to close; the program may refuse or ask the user first. The book keeps a window
// until its closed event.
bool WlrToplevelWorkspace::terminate(const RunningApp &app)
{
    const QList<quint64> windows = d->book.windowsOf(app.pid);
    if (windows.isEmpty() || !d->display)
        return false;
    for (quint64 w : windows)
        if (Handle *h = d->handleOf(w))
            zwlr_foreign_toplevel_handle_v1_close(h->handle);
    d->flush();
    return true;
}

bool WlrToplevelWorkspace::activate(const RunningApp &app)
{
    const QList<quint64> windows = d->book.windowsOf(app.pid);
    if (windows.isEmpty() || !d->display || !d->seat)
        return false;
    // The window that appeared last, which need not be the one used last.
    const quint64 w = windows.last();
    if (!d->handleOf(w))
        return false;
    if (!d->withdrawals.contains(w)) {
        d->activateNow(w);
        return true;
    }
    // sway shows a window activated in its scratchpad floating, and the put-back's own commands
    // would then find it out already: it is activated once they have run.
    QPointer<WlrToplevelWorkspace> self(this);
    d->putBack(w, [self, w] {
        if (self)
            self->d->activateNow(w);
    });
    return true;
}

// False between lost() and a new bind, and also after the compositor ended the manager.
bool WlrToplevelWorkspace::isBound() const
{
    return d->manager != nullptr && d->display != nullptr;
}

} // namespace platform
