/*
 * Keeps a local copy of GNOME Shell's windows and turns the difference between one copy and the
 * next into notices of launched, shown and activated applications. The extension's signals, its
 * greeting and a timer tick can all lead to list, which asks for the windows without waiting. The
 * answer goes through windowsFrom into apply, which replaces the book and works out the notices.
 * Orders such as hide and activate pick window ids from the book and send them to the shell; they
 * are refused until the companion is greeted and a list is in.
 */
#include "platform/wayland/gnome_shell_workspace.h"

#include "platform/linux/process_files.h"
#include "platform/wayland/map_focus.h"
#include "platform/wayland/shell_companion.h"
#include "platform/wayland/shell_extension_signals.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QHash>
#include <QTimer>

namespace platform {

namespace {

// How often the window list is read besides the extension's own notices, and how often a
// silent extension is greeted again.
constexpr int kLookEveryMs = 1000;

ToplevelWindow::Kind kindFrom(const QString &text)
{
    if (text == QLatin1String("normal"))
        return ToplevelWindow::Kind::normal;
    if (text == QLatin1String("dialog"))
        return ToplevelWindow::Kind::dialog;
    // An unknown word is no error: the window stays in the list but is not preferred by activate.
    return ToplevelWindow::Kind::other;
}

// The extension's window list, "a(tssisiibbsb)"; nothing when the answer has another form.
std::optional<QList<ToplevelWindow>> windowsFrom(const QDBusMessage &reply)
{
    // The reads below follow this signature field by field, so the exact match has to come first;
    // a new field means changing both together.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("a(tssisiibbsb)")
        || reply.arguments().size() != 1)
        return std::nullopt;
    const QDBusArgument arg = reply.arguments().constFirst().value<QDBusArgument>();
    QList<ToplevelWindow> out;
    arg.beginArray();
    while (!arg.atEnd()) {
        ToplevelWindow w;
        // Read only to move past their two fields; ToplevelWindow does not get them.
        qint32 workspace = 0, monitor = 0;
        QString kind;
        arg.beginStructure();
        arg >> w.id >> w.applicationID >> w.windowClass >> w.pid >> w.title >> workspace >> monitor >> w.minimised
            >> w.focused >> kind >> w.skipTaskbar;
        arg.endStructure();
        w.kind = kindFrom(kind);
        out.append(w);
    }
    arg.endArray();
    return out;
}

Workspace::Reach reachOf(shellExtension::Status status)
{
    using S = shellExtension::Status;
    switch (status) {
    case S::ready: return Workspace::Reach::full;
    case S::needsLogin: return Workspace::Reach::companionNeedsLogin;
    case S::disabled: return Workspace::Reach::companionDisabled;
    case S::broken: return Workspace::Reach::companionBroken;
    case S::outdated: return Workspace::Reach::companionOutdated;
    case S::userExtensionsOff: return Workspace::Reach::companionsOff;
    case S::unknown: return Workspace::Reach::companionWaiting;
    }
    // Reached only by a value outside the enum, since each case above returns.
    return Workspace::Reach::companionWaiting;
}

} // namespace

struct GnomeShellWorkspace::Private {
    GnomeShellWorkspace *q = nullptr;
    Options options;
    ShellCompanion companion;
    QTimer lookTimer;

    // The shell's last window list.
    ToplevelBook &book;
    // While false, isConnected is false and the next apply tells no notices, so windows that were
    // already open do not count as launched.
    bool haveList = false;
    // Each window list asked for gets a number; an answer older than the one applied is dropped.
    quint64 asked = 0;
    quint64 applied = 0;
    bool listing = false;
    QHash<quint64, AppIdentity> identities;
    MapFocus mapFocus;
    // The window that holds the keyboard, as last listed.
    std::optional<quint64> focusedWindow;

    // The book belongs to the base class, which is fully built before Private is made, so the
    // reference is valid here.
    Private(GnomeShellWorkspace *owner, const Options &o)
        : q(owner), options(o), companion({o.bus, o.dataHome, o.installExtension}), book(owner->book())
    {}

    // An order whose answer changes nothing here: the next look shows what it did.
    void order(const QString &method, quint64 id)
    {
        // The id goes out as an unsigned 64-bit number, the type it has in the window list. A
        // failed order is not noticed here, so a caller's true means asked, not done.
        companion.ask(ShellCompanion::call(method, {QVariant::fromValue(qulonglong(id))}), [](const QDBusMessage &) {});
    }

    // The answer is kept by window id, so the process's executable is looked up once per window
    // and not at each list. The entry goes when the window leaves the list or the shell is
    // replaced.
    AppIdentity identify(const ToplevelWindow &w)
    {
        const auto found = identities.constFind(w.id);
        if (found != identities.constEnd())
            return *found;
        WindowIdentityHints hints;
        hints.gtkApplicationID = w.applicationID;
        hints.wmClassInstance = w.windowClass;
        hints.wmClassClass = w.windowClass;
        hints.executablePath = executableOf(w.pid);
        const AppIdentity identity = appIdentity::identify(hints, q->launcher().index());
        identities.insert(w.id, identity);
        return identity;
    }

    static bool isThisProgram(qint32 pid)
    {
        // The second test also catches another process started from the same executable, whose pid
        // differs.
        return pid == qint32(QCoreApplication::applicationPid()) || executableOf(pid) == ownExecutable();
    }

    void statusChanged(shellExtension::Status before)
    {
        emit q->extensionStatusChanged();
        if (reachOf(companion.status()) != reachOf(before))
            emit q->reachChanged();
    }

    // ---- start

    void start()
    {
        book.identifyBy([this](const ToplevelWindow &w) { return identify(w); }, &isThisProgram);
        QObject::connect(&companion, &ShellCompanion::statusChanged, q,
                         [this](shellExtension::Status before) { statusChanged(before); });
        QObject::connect(&companion, &ShellCompanion::greeted, q, [this] { list(); });
        QObject::connect(&companion, &ShellCompanion::shellReplaced, q, [this] {
            // A restarted shell knows nothing of this program: its windows are read anew.
            haveList = false;
            // The cache is keyed by id alone: if the new shell used an id again, the window would
            // get the old one's application.
            identities.clear();
        });
        auto *extension = new ShellExtensionSignals(options.bus, q);
        QObject::connect(extension, &ShellExtensionSignals::WindowsChanged, q, [this] { list(); });
        QObject::connect(extension, &ShellExtensionSignals::WindowAdded, q, [this] { list(); });
        QObject::connect(extension, &ShellExtensionSignals::FocusChanged, q,
                         [this](qulonglong id) { focusChanged(id); });
        QObject::connect(extension, &ShellExtensionSignals::ActivationRequested, q,
                         [this](qulonglong id) { activationRequested(id); });
        lookTimer.setInterval(kLookEveryMs);
        QObject::connect(&lookTimer, &QTimer::timeout, q, [this] { look(); });
        lookTimer.start();
        // Last, so that no greeting or status change can come before its handler is connected.
        companion.start();
    }

    void look()
    {
        if (companion.look())
            list();
    }

    // ---- the window list

    void list()
    {
        // Limits the questions in flight when the shell is slow. With applied at 10 and no answer
        // coming, numbers 11 to 15 go out, and the next call stops because 15 > 14. Any answer
        // clears listing and lets the next question through.
        if (listing && asked > applied + 4)
            return;
        listing = true;
        const quint64 number = ++asked;
        companion.ask(ShellCompanion::call(QStringLiteral("ListWindows")), [this, number](const QDBusMessage &reply) {
            listing = false;
            // Answers may overtake each other: if 8 is applied first, 7 comes too late and would
            // bring back an older state.
            if (number <= applied)
                return;
            const std::optional<QList<ToplevelWindow>> got = windowsFrom(reply);
            if (!got) {
                // NoReply is a timeout and may just mean a busy shell, so the greeting stands and
                // a later list asks again. A malformed answer is dropped too; applied stays put
                // and the book keeps its last windows.
                if (reply.type() == QDBusMessage::ErrorMessage
                    && reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.NoReply")) {
                    // The extension went away or no longer knows this program: greet it again.
                    companion.lost();
                }
                return;
            }
            applied = number;
            apply(*got, true);
        });
    }

    // Takes in a whole window list, from the shell or adjusted here. With tell false the book
    // changes silently, and later lists are compared with that changed state.
    void apply(const QList<ToplevelWindow> &now, bool tell)
    {
        // Both must be taken before book.replace, as they are the old side of the comparison.
        const QList<RunningApp> before = book.applications();
        const std::optional<RunningApp> front = book.frontmost();
        QSet<quint64> alive;
        for (const ToplevelWindow &w : now)
            alive.insert(w.id);
        for (auto it = identities.begin(); it != identities.end();)
            it = alive.contains(it.key()) ? std::next(it) : identities.erase(it);

        const bool hadList = haveList;
        book.replace(now);
        haveList = true;
        // Cleared first because the new list may have no window with the keyboard.
        focusedWindow.reset();
        for (const ToplevelWindow &w : now) {
            const bool holds = w.focused && !w.minimised;
            // Only the shell's word counts: a hide asked for here is not yet the shell's doing.
            if (tell)
                mapFocus.report(w.id, holds, w.minimised, hadList);
            if (holds)
                focusedWindow = w.id;
        }
        mapFocus.keepOnly(alive);
        const bool givenAtMap = focusedWindow && mapFocus.holdsMapFocus(*focusedWindow);
        const std::optional<RunningApp> newFront = book.frontmost();
        // Compared by pid, so moving between two windows of one application is no change. From no
        // front to some front is a change; from some front to none is not.
        const bool frontChanged = newFront && (!front || front->pid != newFront->pid);
        if (!tell || !hadList)
            return;
        const toplevelApps::Changes changes = toplevelApps::compare(before, book.applications());
        toplevelApps::Notices found;
        found.launched = changes.launched;
        found.shown = changes.shown;
        // The keyboard the shell gives a window as it maps is nobody's reach: such a window is
        // hidden as shown, not told as the user's choice.
        if (frontChanged && !givenAtMap)
            found.activated.append(*newFront);
        // Told last, when the book, mapFocus and focusedWindow already agree, so a handler that
        // calls hide or frontmostApplication meets the new state.
        q->tell(found);
    }

    void focusChanged(quint64 id)
    {
        // Told at once from what is known, so a shield need not wait for the list.
        bool known = false;
        QList<ToplevelWindow> now = book.windows();
        for (ToplevelWindow &w : now) {
            w.focused = w.id == id;
            if (w.focused) {
                // A window with the keyboard cannot be minimised, and apply would ignore the focus
                // of one still marked so.
                w.minimised = false;
                known = true;
            }
        }
        // An id not in the book would only strip the focus from all known windows; the list asked
        // for below settles it instead.
        if (known)
            apply(now, true);
        list();
    }

    void activationRequested(quint64 id)
    {
        // A request for a window not in the book has no application to name, so nothing is told
        // and only the list is read again.
        if (const std::optional<RunningApp> app = book.applicationOf(id))
            q->tell(WorkspaceNotices::Kind::requested, *app);
        list();
    }
};

GnomeShellWorkspace::GnomeShellWorkspace(const Options &options)
    : CompositorWorkspace(options.applicationDirs, {}), d(std::make_unique<Private>(this, options))
{
    // Not done in Private's constructor: handlers can reach public methods that use d, and d is
    // set only once make_unique has returned.
    d->start();
}

GnomeShellWorkspace::GnomeShellWorkspace() : GnomeShellWorkspace(Options{}) {}

// Defined here because unique_ptr needs the complete Private to delete it.
GnomeShellWorkspace::~GnomeShellWorkspace() = default;

std::optional<RunningApp> GnomeShellWorkspace::frontmostApplication() const
{
    // A window that has the keyboard only because it just mapped is not in front by anyone's reach.
    const std::optional<RunningApp> front = book().frontmost();
    // This program's own windows are exempt and count as in front even when the keyboard came with
    // mapping.
    if (front && !front->isThisProgram && d->focusedWindow && d->mapFocus.holdsMapFocus(*d->focusedWindow))
        return std::nullopt;
    return front;
}

bool GnomeShellWorkspace::hide(const RunningApp &app)
{
    if (!isConnected())
        return false;
    const QList<quint64> mine = book().windowsOf(app.pid);
    if (mine.isEmpty())
        return false;
    QList<ToplevelWindow> now = book().windows();
    for (ToplevelWindow &w : now) {
        if (!mine.contains(w.id) || w.minimised)
            continue;
        d->order(QStringLiteral("Minimize"), w.id);
        // Taken as done until the next list says otherwise, so a pass does not ask twice.
        w.minimised = true;
        w.focused = false;
    }
    // Silent, since this is a guess at what the shell will do: no notices, and mapFocus hears
    // nothing of it.
    d->apply(now, false);
    return true;
}

// Unlike hide, leaves the book alone: the windows stay minimised in it until a list shows them
// back, and a second call before then orders again.
bool GnomeShellWorkspace::unhide(const RunningApp &app)
{
    if (!isConnected())
        return false;
    const QList<quint64> mine = book().windowsOf(app.pid);
    for (quint64 id : mine)
        if (const std::optional<ToplevelWindow> w = book().window(id); w && w->minimised)
            d->order(QStringLiteral("Unminimize"), id);
    return !mine.isEmpty();
}

bool GnomeShellWorkspace::terminate(const RunningApp &app)
{
    if (!isConnected())
        return false;
    const QList<quint64> mine = book().windowsOf(app.pid);
    // Asks window by window and does not touch the process; the windows stay in the book until a
    // list comes without them.
    for (quint64 id : mine)
        d->order(QStringLiteral("Close"), id);
    return !mine.isEmpty();
}

bool GnomeShellWorkspace::activate(const RunningApp &app)
{
    if (!isConnected())
        return false;
    const QList<quint64> mine = book().windowsOf(app.pid);
    if (mine.isEmpty())
        return false;
    // A normal window that shows, else any.
    quint64 best = mine.constFirst();
    // With a dialog 5, a minimised normal window 6 and a normal window 7, this picks 7; without 7
    // it falls back to 5, the first.
    for (quint64 id : mine) {
        const std::optional<ToplevelWindow> w = book().window(id);
        if (w && w->kind == ToplevelWindow::Kind::normal && !w->minimised) {
            best = id;
            break;
        }
    }
    d->order(QStringLiteral("Activate"), best);
    return true;
}

Workspace::Reach GnomeShellWorkspace::reach() const
{
    return reachOf(d->companion.status());
}

shellExtension::Status GnomeShellWorkspace::extensionStatus() const
{
    return d->companion.status();
}

bool GnomeShellWorkspace::isConnected() const
{
    // Both are needed: a greeting comes before its first list, and an old list may outlive the
    // greeting.
    return d->companion.isGreeted() && d->haveList;
}

} // namespace platform
