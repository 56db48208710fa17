#include "platform/wayland/gnome_shell_workspace.h"

#include "platform/linux/process_files.h"
#include "platform/wayland/map_focus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace platform {

namespace {

const QString kShellService = QStringLiteral("org.gnome.Shell");
// An answer later than this is given up on; the next look asks again.
constexpr int kShellAnswerTimeoutMs = 2000;
// How often the window list is read besides the extension's own notices, and how often a
// silent extension is greeted again.
constexpr int kLookEveryMs = 1000;
// An enabled extension that has not answered within this long counts as broken.
constexpr int kSilentBeforeBrokenMs = 6000;

ToplevelWindow::Kind kindFrom(const QString &text)
{
    if (text == QLatin1String("normal"))
        return ToplevelWindow::Kind::normal;
    if (text == QLatin1String("dialog"))
        return ToplevelWindow::Kind::dialog;
    return ToplevelWindow::Kind::other;
}

// The extension's window list, "a(tssisiibbsb)"; nothing when the answer has another form.
std::optional<QList<ToplevelWindow>> windowsFrom(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("a(tssisiibbsb)")
        || reply.arguments().size() != 1)
        return std::nullopt;
    const QDBusArgument arg = reply.arguments().constFirst().value<QDBusArgument>();
    QList<ToplevelWindow> out;
    arg.beginArray();
    while (!arg.atEnd()) {
        ToplevelWindow w;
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
    return Workspace::Reach::companionWaiting;
}

} // namespace

struct GnomeShellWorkspace::Private {
    GnomeShellWorkspace *q = nullptr;
    Options options;
    QDBusConnection bus;
    QDBusServiceWatcher shellWatcher;
    QTimer lookTimer;

    // The shell's last window list.
    ToplevelBook &book;
    bool haveList = false;
    // Each window list asked for gets a number; an answer older than the one applied is dropped.
    quint64 asked = 0;
    quint64 applied = 0;
    bool listing = false;
    bool greeting = false;
    bool nameHeld = false;
    bool requestingName = false;
    int quickRetries = 0;
    QHash<quint64, AppIdentity> identities;
    MapFocus mapFocus;
    // The window that holds the keyboard, as last listed.
    std::optional<quint64> focusedWindow;

    shellExtension::Facts facts;
    shellExtension::Status status = shellExtension::Status::unknown;
    QElapsedTimer silentSince;

    Private(GnomeShellWorkspace *owner, const Options &o)
        : q(owner), options(o), bus(o.bus), book(owner->book()),
          shellWatcher(kShellService, o.bus, QDBusServiceWatcher::WatchForOwnerChange)
    {}

    QDBusMessage call(const QString &method, const QVariantList &arguments = {}) const
    {
        QDBusMessage m = QDBusMessage::createMethodCall(kShellService, QLatin1String(shellExtension::kObjectPath),
                                                        QLatin1String(shellExtension::kInterface), method);
        m.setArguments(arguments);
        return m;
    }

    // Sends a call and hands its answer to `done` on the main thread; never waits.
    template <class F>
    void ask(const QDBusMessage &message, F done)
    {
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, kShellAnswerTimeoutMs), q);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, q, [watcher, done] {
            watcher->deleteLater();
            done(watcher->reply());
        });
    }

    // An order whose answer changes nothing here: the next look shows what it did.
    void order(const QString &method, quint64 id)
    {
        ask(call(method, {QVariant::fromValue(qulonglong(id))}), [](const QDBusMessage &) {});
    }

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
        return pid == qint32(QCoreApplication::applicationPid()) || executableOf(pid) == ownExecutable();
    }

    void setStatus(shellExtension::Status s)
    {
        if (s == status)
            return;
        const Workspace::Reach before = reachOf(status);
        status = s;
        emit q->extensionStatusChanged();
        if (reachOf(s) != before)
            emit q->reachChanged();
    }

    void settle() { setStatus(shellExtension::statusOf(facts)); }

    // ---- start

    void start()
    {
        book.identifyBy([this](const ToplevelWindow &w) { return identify(w); }, &isThisProgram);
        QObject::connect(&shellWatcher, &QDBusServiceWatcher::serviceOwnerChanged, q,
                         [this](const QString &, const QString &, const QString &newOwner) { shellChanged(newOwner); });
        const QString path = QLatin1String(shellExtension::kObjectPath);
        const QString iface = QLatin1String(shellExtension::kInterface);
        bus.connect(kShellService, path, iface, QStringLiteral("WindowsChanged"), q, SLOT(onWindowsChanged()));
        bus.connect(kShellService, path, iface, QStringLiteral("FocusChanged"), q, SLOT(onFocusChanged(qulonglong)));
        bus.connect(kShellService, path, iface, QStringLiteral("WindowAdded"), q, SLOT(onWindowAdded(qulonglong)));
        bus.connect(kShellService, path, iface, QStringLiteral("ActivationRequested"), q,
                    SLOT(onActivationRequested(qulonglong)));
        lookTimer.setInterval(kLookEveryMs);
        QObject::connect(&lookTimer, &QTimer::timeout, q, [this] { look(); });
        lookTimer.start();
        silentSince.start();
        requestName();
        readShellVersion();
    }

    void requestName()
    {
        // Queued behind an earlier copy of the program (one killed a moment ago whose
        // connection the bus has not closed yet), the name comes when that copy goes: asked
        // again on each look until it is held, so a queued or failed request is not the end.
        if (requestingName)
            return;
        requestingName = true;
        QDBusMessage m = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
        m.setArguments({QString::fromLatin1(shellExtension::kProgramBusName), 0u});
        ask(m, [this](const QDBusMessage &reply) {
            requestingName = false;
            const uint result = reply.arguments().value(0).toUInt();
            // 1: now the owner; 4: already the owner.
            nameHeld = reply.type() == QDBusMessage::ReplyMessage && (result == 1 || result == 4);
            greet();
        });
    }

    void readShellVersion()
    {
        QDBusMessage m =
            QDBusMessage::createMethodCall(kShellService, QStringLiteral("/org/gnome/Shell"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        m.setArguments({kShellService, QStringLiteral("ShellVersion")});
        ask(m, [this](const QDBusMessage &reply) {
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
                return;
            const QString version = reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
            const std::optional<int> major = shellExtension::shellMajor(version);
            if (major && options.installExtension)
                installFor(*major);
            readExtensionState();
        });
    }

    void installFor(int major)
    {
        QString dataHome = options.dataHome;
        if (dataHome.isEmpty())
            dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        const std::optional<bool> changed =
            shellExtension::install(shellExtension::folderIn(dataHome), shellExtension::filesFor(major));
        if (changed && *changed) {
            facts.installedNow = true;
            enableInSettings();
        }
    }

    // The shell reads its list of enabled extensions at the next login: the entry goes in now,
    // through the desktop's settings tool (the shell's own call knows only loaded extensions).
    void enableInSettings()
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
        if (tool.isEmpty())
            return;
        auto *get = new QProcess(q);
        QObject::connect(get, &QProcess::finished, q, [this, get, tool](int code, QProcess::ExitStatus status) {
            get->deleteLater();
            if (status != QProcess::NormalExit || code != 0)
                return;
            const std::optional<QString> list =
                shellExtension::withExtensionEnabled(QString::fromUtf8(get->readAllStandardOutput()));
            if (!list)
                return;
            auto *set = new QProcess(q);
            QObject::connect(set, &QProcess::finished, set, &QObject::deleteLater);
            set->start(tool, {QStringLiteral("set"), QStringLiteral("org.gnome.shell"),
                              QStringLiteral("enabled-extensions"), *list});
        });
        get->start(tool,
                   {QStringLiteral("get"), QStringLiteral("org.gnome.shell"), QStringLiteral("enabled-extensions")});
    }

    void readExtensionState()
    {
        QDBusMessage info = QDBusMessage::createMethodCall(kShellService, QStringLiteral("/org/gnome/Shell"),
                                                           QStringLiteral("org.gnome.Shell.Extensions"),
                                                           QStringLiteral("GetExtensionInfo"));
        info.setArguments({QString::fromLatin1(shellExtension::kUuid)});
        ask(info, [this](const QDBusMessage &reply) {
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
                return;
            const QVariantMap map = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
            if (map.contains(QStringLiteral("state")))
                facts.shellState = int(map.value(QStringLiteral("state")).toDouble());
            else
                facts.shellState.reset();
            settle();
        });
        QDBusMessage enabled =
            QDBusMessage::createMethodCall(kShellService, QStringLiteral("/org/gnome/Shell"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        enabled.setArguments({QStringLiteral("org.gnome.Shell.Extensions"), QStringLiteral("UserExtensionsEnabled")});
        ask(enabled, [this](const QDBusMessage &reply) {
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
                return;
            const QVariant v = reply.arguments().constFirst().value<QDBusVariant>().variant();
            if (v.typeId() == QMetaType::Bool)
                facts.userExtensionsOff = !v.toBool();
            settle();
        });
    }

    void shellChanged(const QString &newOwner)
    {
        // A restarted shell knows nothing of this program: greet it and read everything again.
        facts.answeredVersion.reset();
        haveList = false;
        identities.clear();
        silentSince.restart();
        settle();
        if (!newOwner.isEmpty()) {
            greet();
            readExtensionState();
        }
    }

    void greet()
    {
        if (greeting || !nameHeld)
            return;
        greeting = true;
        ask(call(QStringLiteral("Hello"), {QStringLiteral(SORVANEL_VERSION)}), [this](const QDBusMessage &reply) {
            greeting = false;
            if (reply.type() == QDBusMessage::ReplyMessage && reply.signature() == QLatin1String("us")) {
                facts.answeredVersion = reply.arguments().value(0).toUInt();
                settle();
                list();
                return;
            }
            // The extension hears of this program's name a moment after the bus gives it.
            if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.AccessDenied") && quickRetries++ < 20) {
                QTimer::singleShot(50, q, [this] { greet(); });
                return;
            }
            if (!facts.answeredVersion && facts.shellState == 1 && silentSince.elapsed() > kSilentBeforeBrokenMs) {
                facts.shellState = 3;
                settle();
            }
        });
    }

    void look()
    {
        if (!nameHeld)
            requestName();
        else if (facts.answeredVersion)
            list();
        else
            greet();
    }

    // ---- the window list

    void list()
    {
        if (listing && asked > applied + 4)
            return;
        listing = true;
        const quint64 number = ++asked;
        ask(call(QStringLiteral("ListWindows")), [this, number](const QDBusMessage &reply) {
            listing = false;
            if (number <= applied)
                return;
            const std::optional<QList<ToplevelWindow>> got = windowsFrom(reply);
            if (!got) {
                if (reply.type() == QDBusMessage::ErrorMessage
                    && reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.NoReply")) {
                    // The extension went away or no longer knows this program: greet it again.
                    facts.answeredVersion.reset();
                    settle();
                }
                return;
            }
            applied = number;
            apply(*got, true);
        });
    }

    void apply(const QList<ToplevelWindow> &now, bool tell)
    {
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
        q->tell(found);
    }
};

GnomeShellWorkspace::GnomeShellWorkspace(const Options &options)
    : CompositorWorkspace(options.applicationDirs, {}), d(std::make_unique<Private>(this, options))
{
    d->start();
}

GnomeShellWorkspace::GnomeShellWorkspace() : GnomeShellWorkspace(Options{}) {}

GnomeShellWorkspace::~GnomeShellWorkspace() = default;

std::optional<RunningApp> GnomeShellWorkspace::frontmostApplication() const
{
    // A window that has the keyboard only because it just mapped is not in front by anyone's reach.
    const std::optional<RunningApp> front = book().frontmost();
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
    d->apply(now, false);
    return true;
}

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
    return reachOf(d->status);
}

shellExtension::Status GnomeShellWorkspace::extensionStatus() const
{
    return d->status;
}

bool GnomeShellWorkspace::isConnected() const
{
    return d->facts.answeredVersion.has_value() && d->haveList;
}

void GnomeShellWorkspace::onWindowsChanged()
{
    d->list();
}

void GnomeShellWorkspace::onFocusChanged(qulonglong id)
{
    // Told at once from what is known, so a shield need not wait for the list.
    bool known = false;
    QList<ToplevelWindow> now = book().windows();
    for (ToplevelWindow &w : now) {
        w.focused = w.id == id;
        if (w.focused) {
            w.minimised = false;
            known = true;
        }
    }
    if (known)
        d->apply(now, true);
    d->list();
}

void GnomeShellWorkspace::onWindowAdded(qulonglong)
{
    d->list();
}

void GnomeShellWorkspace::onActivationRequested(qulonglong id)
{
    if (const std::optional<RunningApp> app = book().applicationOf(id))
        tell(WorkspaceNotices::Kind::requested, *app);
    d->list();
}

} // namespace platform
