#include "platform/wayland/kwin_script_workspace.h"

#include "platform/wayland/kwin_bridge_script.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <optional>

namespace platform {

namespace {
const QString kKWin = QStringLiteral("org.kde.KWin");
const QString kBridgePath = QStringLiteral("/Bridge");
const QString kBridgeInterface = QStringLiteral("org.sorvanel.KWinBridge");
constexpr int kLoadAttempts = 40;
constexpr int kLoadRetryMs = 250;
// How long the bridge's last requests (the windows shown again at a session's end) may take
// to reach the script before it is unloaded anyway.
constexpr int kDrainMs = 3000;

// One window as the script describes it; nothing for anything that is not one.
std::optional<std::pair<QString, ToplevelWindow>> windowFrom(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const QString id = o.value(QLatin1String("id")).toString();
    if (id.isEmpty())
        return std::nullopt;
    ToplevelWindow facts;
    facts.applicationID = o.value(QLatin1String("appId")).toString();
    if (facts.applicationID.isEmpty())
        facts.applicationID = o.value(QLatin1String("resourceClass")).toString();
    facts.title = o.value(QLatin1String("caption")).toString();
    const double pid = o.value(QLatin1String("pid")).toDouble();
    facts.pid = pid > 0 && pid < 4194304 ? qint32(pid) : 0;
    facts.minimised = o.value(QLatin1String("minimised")).toBool();
    facts.focused = o.value(QLatin1String("active")).toBool();
    facts.fullscreen = o.value(QLatin1String("fullscreen")).toBool();
    return std::pair(id, facts);
}

ToplevelWindow withId(quint64 id, ToplevelWindow window)
{
    window.id = id;
    return window;
}

// The text of a script (`source`, one of the compiled-in ones) for this process reachable
// at `service` (a unique bus name); empty when the name is not one.
QString scriptFor(const QString &service, const char *source)
{
    static const QRegularExpression uniqueName(QStringLiteral("^:[0-9]+\\.[0-9]+$"));
    if (!uniqueName.match(service).hasMatch() || !source)
        return {};
    QString text = QString::fromUtf8(source);
    text.replace(QStringLiteral("@SERVICE@"), service);
    text.replace(QStringLiteral("@PID@"), QString::number(QCoreApplication::applicationPid()));
    return text;
}
} // namespace

// The object the script calls. Every call is checked against KWin's bus connection; what the
// script says goes to the handlers, which know nothing of the bus.
class KWinBridge : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.sorvanel.KWinBridge")
public:
    struct Handlers {
        // KWin's unique name on the bus; empty while KWin is not known.
        std::function<QString()> kwinOwner;
        std::function<void(const QString &kind, const QJsonDocument &payload)> report;
        // The requests for the script now, or nothing when the call is held to be answered later.
        std::function<std::optional<QString>(const QDBusMessage &call)> next;
    };

    explicit KWinBridge(Handlers handlers) : handlers_(std::move(handlers)) {}

public slots:
    void Report(const QString &kind, const QString &payload);
    QString Next();

private:
    bool fromKWin();
    Handlers handlers_;
};

// One script loaded into KWin under a name of the program's own.
struct KWinScript {
    QString plugin;
    const char *source = nullptr;
    QString path;
    bool loading = false;
    bool loaded = false;
    int attempts = 0;
};

struct KWinScriptWorkspace::Private {
    KWinScriptWorkspace *q = nullptr;
    Options options;
    QDBusConnection bus;
    KWinBridge bridge;
    QDBusServiceWatcher watcher;
    QString kwinOwner;
    // The windows bridge, loaded while a session runs; the hot key, while the program runs.
    KWinScript bridgeScript;
    KWinScript hotKeyScript;
    bool sessionRunning = false;
    // The session ended: the bridge goes once its last requests are out.
    bool draining = false;
    QTimer drainTimer;
    std::unique_ptr<QTemporaryDir> privateDir;
    bool connected = false;
    ToplevelBook &book;
    QHash<QString, quint64> ids;
    QHash<quint64, QString> names;
    quint64 nextId = 1;
    QJsonArray requests;
    std::optional<QDBusMessage> held;
    QTimer holdTimer;

    Private(KWinScriptWorkspace *owner, const Options &o)
        : q(owner), options(o), bus(o.bus), bridge(bridgeHandlers()), book(owner->book())
    {
        holdTimer.setSingleShot(true);
        holdTimer.setInterval(options.holdMs);
        QObject::connect(&holdTimer, &QTimer::timeout, q, [this] { answerHeld(); });
        bridgeScript.plugin = options.scriptPrefix + QStringLiteral("-bridge");
        bridgeScript.source = kwinBridgeScript;
        hotKeyScript.plugin = options.scriptPrefix + QStringLiteral("-hot-key");
        hotKeyScript.source = kwinHotKeyScript;
        drainTimer.setSingleShot(true);
        drainTimer.setInterval(kDrainMs);
        QObject::connect(&drainTimer, &QTimer::timeout, q, [this] { finishDraining(); });
    }

    quint64 idFor(const QString &name)
    {
        const auto found = ids.constFind(name);
        if (found != ids.constEnd())
            return *found;
        const quint64 id = nextId++;
        ids.insert(name, id);
        names.insert(id, name);
        return id;
    }
    void forget(const QString &name)
    {
        const quint64 id = ids.take(name);
        names.remove(id);
        book.remove(id);
    }
    void clear()
    {
        for (const QString &name : ids.keys())
            forget(name);
        connected = false;
        requests = {};
    }
    void start();
    void kwinChanged(const QString &owner);
    void loadWanted();
    // Loading a script, step by step: written where KWin reads it, an earlier copy unloaded,
    // loaded, then run. Each step goes on only while the same KWin runs and the script is
    // still wanted.
    void load(KWinScript &script);
    // Writes the script for this process where KWin reads it.
    bool write(KWinScript &script);
    void loadAfterUnloading(KWinScript &script, const QString &owner);
    void loaded(KWinScript &script, const QString &owner, const QDBusPendingReply<int> &id);
    void run(int number);
    bool wanted(const KWinScript &script) const;
    // Sends a call to KWin and hands its answer to `then`; never waits.
    void callKWin(const QString &path, const QString &interface, const QString &method, const QVariantList &arguments,
                  std::function<void(const QDBusPendingCall &)> then);
    void unload(KWinScript &script);
    void finishDraining();
    void report(const QString &kind, const QJsonDocument &payload);
    void deliver(const ToplevelBook::Notices &found) { q->tell(found); }
    bool request(const QString &op, const QList<quint64> &windows);
    void answerHeld();
    std::optional<QString> next(const QDBusMessage &call);
    KWinBridge::Handlers bridgeHandlers();
};

bool KWinBridge::fromKWin()
{
    if (!calledFromDBus())
        return false;
    // Only KWin's own connection speaks for the script; a name that merely claims to be it
    // is not enough.
    const QString kwin = handlers_.kwinOwner();
    if (kwin.isEmpty() || message().service() != kwin) {
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not the compositor"));
        return false;
    }
    return true;
}

void KWinBridge::Report(const QString &kind, const QString &payload)
{
    if (!fromKWin())
        return;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return;
    handlers_.report(kind, doc);
}

QString KWinBridge::Next()
{
    if (!fromKWin())
        return {};
    if (const std::optional<QString> now = handlers_.next(message()))
        return *now;
    setDelayedReply(true);
    return {};
}

KWinBridge::Handlers KWinScriptWorkspace::Private::bridgeHandlers()
{
    KWinBridge::Handlers h;
    h.kwinOwner = [this] { return kwinOwner; };
    h.report = [this](const QString &kind, const QJsonDocument &payload) { report(kind, payload); };
    h.next = [this](const QDBusMessage &call) { return next(call); };
    return h;
}

std::optional<QString> KWinScriptWorkspace::Private::next(const QDBusMessage &call)
{
    if (!requests.isEmpty()) {
        const QString out = QString::fromUtf8(QJsonDocument(requests).toJson(QJsonDocument::Compact));
        requests = {};
        return out;
    }
    if (draining) {
        // The script carried out the last requests and asks again: the session is over.
        finishDraining();
        return QStringLiteral("[]");
    }
    // Held until there is a request, or answered with none before KWin gives up on it.
    answerHeld();
    held = call;
    holdTimer.start();
    return std::nullopt;
}

void KWinScriptWorkspace::Private::answerHeld()
{
    holdTimer.stop();
    if (!held)
        return;
    const QDBusMessage call = *held;
    held.reset();
    const QString out = QString::fromUtf8(QJsonDocument(requests).toJson(QJsonDocument::Compact));
    requests = {};
    bus.send(call.createReply(out));
}

void KWinScriptWorkspace::Private::report(const QString &kind, const QJsonDocument &payload)
{
    if (kind == QLatin1String("list")) {
        if (!payload.isArray())
            return;
        clear();
        connected = true;
        // What runs already when the script starts: no window of it was launched or shown
        // just now, so no notice is told (a blocked application running before a session
        // started, or before the program was started again, is hidden, not closed).
        for (const QJsonValue &v : payload.array())
            if (const auto w = windowFrom(v))
                book.report(withId(idFor(w->first), w->second));
    } else if (kind == QLatin1String("added") || kind == QLatin1String("changed")) {
        if (const auto w = windowFrom(payload.object()))
            deliver(book.report(withId(idFor(w->first), w->second)));
    } else if (kind == QLatin1String("activated")) {
        const auto w = windowFrom(payload.object());
        // The active window changed to one that is not an application's: none is active.
        for (const QString &name : ids.keys()) {
            const quint64 id = ids.value(name);
            std::optional<ToplevelWindow> known = book.window(id);
            if (known && known->focused && (!w || w->first != name)) {
                known->focused = false;
                book.report(*known);
            }
        }
        if (w)
            deliver(book.report(withId(idFor(w->first), w->second)));
    } else if (kind == QLatin1String("removed")) {
        const QString name = payload.object().value(QLatin1String("id")).toString();
        if (ids.contains(name))
            forget(name);
    } else if (kind == QLatin1String("requested")) {
        const auto w = windowFrom(payload.object());
        if (!w || !ids.contains(w->first))
            return;
        deliver(book.report(withId(ids.value(w->first), w->second)));
        if (const std::optional<RunningApp> app = book.applicationOf(ids.value(w->first)))
            q->tell(WorkspaceNotices::Kind::requested, *app);
    } else if (kind == QLatin1String("hotKey")) {
        QTimer::singleShot(0, q, [q = QPointer<KWinScriptWorkspace>(q)] {
            if (q)
                emit q->hotKeyPressed();
        });
    }
}

bool KWinScriptWorkspace::Private::request(const QString &op, const QList<quint64> &windows)
{
    if (windows.isEmpty() || !connected)
        return false;
    for (quint64 w : windows) {
        QJsonObject r;
        r.insert(QStringLiteral("op"), op);
        r.insert(QStringLiteral("id"), names.value(w));
        requests.append(r);
    }
    if (held)
        QTimer::singleShot(0, q, [this] { answerHeld(); });
    return true;
}

void KWinScriptWorkspace::Private::start()
{
    // Who owns KWin's name now, asked without waiting; KWin restarting changes it.
    watcher.setConnection(bus);
    watcher.addWatchedService(kKWin);
    watcher.setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceOwnerChanged, q,
                     [this](const QString &, const QString &, const QString &owner) { kwinChanged(owner); });
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    auto *pending = new QDBusPendingCallWatcher(bus.asyncCall(QDBusMessage(ask) << kKWin), q);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, q, [this, pending] {
        pending->deleteLater();
        const QDBusPendingReply<QString> reply = *pending;
        if (reply.isError() || reply.value().isEmpty() || !kwinOwner.isEmpty())
            return;
        kwinOwner = reply.value();
        loadWanted();
    });
}

// KWin restarted (or went): the new one knows nothing of the scripts or the windows.
void KWinScriptWorkspace::Private::kwinChanged(const QString &owner)
{
    kwinOwner = owner;
    for (KWinScript *script : {&bridgeScript, &hotKeyScript}) {
        script->loading = false;
        script->loaded = false;
        script->attempts = 0;
    }
    clear();
    if (held) {
        held.reset();
        holdTimer.stop();
    }
    if (!owner.isEmpty())
        loadWanted();
}

void KWinScriptWorkspace::Private::loadWanted()
{
    load(hotKeyScript);
    if (sessionRunning)
        load(bridgeScript);
}

void KWinScriptWorkspace::Private::load(KWinScript &script)
{
    if (!write(script))
        return;
    script.loading = true;
    const QString owner = kwinOwner;
    // One copy of the script at a time: a copy left by an earlier run goes.
    callKWin(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"), QStringLiteral("unloadScript"),
             {script.plugin}, [this, &script, owner](const QDBusPendingCall &) { loadAfterUnloading(script, owner); });
}

bool KWinScriptWorkspace::Private::write(KWinScript &script)
{
    const QString text = scriptFor(bus.baseService(), script.source);
    if (text.isEmpty())
        return false;
    QString dir = options.scriptDirectory;
    if (dir.isEmpty()) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QDir(runtime).exists()) {
            dir = runtime;
        } else {
            if (!privateDir)
                privateDir = std::make_unique<QTemporaryDir>();
            dir = privateDir->path();
        }
    }
    script.path = dir + QLatin1Char('/') + script.plugin + QStringLiteral(".js");
    QSaveFile file(script.path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(text.toUtf8());
    return file.commit();
}

bool KWinScriptWorkspace::Private::wanted(const KWinScript &script) const
{
    return &script != &bridgeScript || (sessionRunning && !draining);
}

void KWinScriptWorkspace::Private::loadAfterUnloading(KWinScript &script, const QString &owner)
{
    // KWin restarted, or the session ended before the script was in.
    if (owner != kwinOwner || !wanted(script)) {
        script.loading = false;
        return;
    }
    callKWin(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"), QStringLiteral("loadScript"),
             {script.path, script.plugin},
             [this, &script, owner](const QDBusPendingCall &answer) { loaded(script, owner, answer); });
}

void KWinScriptWorkspace::Private::loaded(KWinScript &script, const QString &owner, const QDBusPendingReply<int> &id)
{
    script.loading = false;
    if (owner != kwinOwner)
        return;
    if (id.isError() || id.value() < 0) {
        // A KWin that has just taken its name may not serve scripts yet.
        if (++script.attempts < kLoadAttempts)
            QTimer::singleShot(kLoadRetryMs, q, [this, owner, &script] {
                if (owner == kwinOwner && !script.loaded && wanted(script))
                    load(script);
            });
        return;
    }
    script.loaded = true;
    if (!wanted(script)) {
        // The session ended while KWin was loading it.
        unload(script);
        return;
    }
    run(id.value());
}

void KWinScriptWorkspace::Private::run(int number)
{
    // Plasma 5.27 and 6 serve a loaded script here; older ones at "/N".
    callKWin(QStringLiteral("/Scripting/Script%1").arg(number), QStringLiteral("org.kde.kwin.Script"),
             QStringLiteral("run"), {}, [this, number](const QDBusPendingCall &answer) {
                 if (answer.isError())
                     callKWin(QStringLiteral("/%1").arg(number), QStringLiteral("org.kde.kwin.Script"),
                              QStringLiteral("run"), {}, [](const QDBusPendingCall &) {});
             });
}

void KWinScriptWorkspace::Private::callKWin(const QString &path, const QString &interface, const QString &method,
                                            const QVariantList &arguments,
                                            std::function<void(const QDBusPendingCall &)> then)
{
    QDBusMessage m = QDBusMessage::createMethodCall(kwinOwner, path, interface, method);
    m.setArguments(arguments);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(m), q);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, q, [watcher, then = std::move(then)] {
        watcher->deleteLater();
        then(*watcher);
    });
}

void KWinScriptWorkspace::Private::unload(KWinScript &script)
{
    if (!script.loaded || kwinOwner.isEmpty())
        return;
    QDBusMessage m =
        QDBusMessage::createMethodCall(kwinOwner, QStringLiteral("/Scripting"),
                                       QStringLiteral("org.kde.kwin.Scripting"), QStringLiteral("unloadScript"));
    m << script.plugin;
    // Sent and not waited for: KWin carries it out after the program is gone too.
    bus.send(m);
    script.loaded = false;
}

void KWinScriptWorkspace::Private::finishDraining()
{
    drainTimer.stop();
    if (!draining)
        return;
    draining = false;
    if (held) {
        bus.send(held->createReply(QStringLiteral("[]")));
        held.reset();
        holdTimer.stop();
    }
    unload(bridgeScript);
    clear();
}

void KWinScriptWorkspace::setSessionRunning(bool running)
{
    if (running == d->sessionRunning)
        return;
    d->sessionRunning = running;
    if (running) {
        d->draining = false;
        d->drainTimer.stop();
        if (!d->kwinOwner.isEmpty() && !d->bridgeScript.loaded && !d->bridgeScript.loading)
            d->load(d->bridgeScript);
        return;
    }
    // The windows shown again at the end are asked for around this call: the script is
    // unloaded once it has carried them out and asks again, or after a while without it.
    d->draining = true;
    d->drainTimer.start();
    QTimer::singleShot(0, this, [self = QPointer<KWinScriptWorkspace>(this)] {
        if (self && self->d->draining && self->d->requests.isEmpty() && self->d->held)
            self->d->finishDraining();
    });
}

KWinScriptWorkspace::KWinScriptWorkspace(const Options &options)
    : CompositorWorkspace(options.applicationDirs, options.ownAppId), d(std::make_unique<Private>(this, options))
{}

std::unique_ptr<KWinScriptWorkspace> KWinScriptWorkspace::create(const Options &options)
{
    Options o = options;
    if (!o.bus.isConnected())
        o.bus = QDBusConnection::sessionBus();
    if (!o.bus.isConnected())
        return nullptr;
    std::unique_ptr<KWinScriptWorkspace> workspace(new KWinScriptWorkspace(o));
    if (!workspace->d->bus.registerObject(kBridgePath, &workspace->d->bridge, QDBusConnection::ExportAllSlots))
        return nullptr;
    workspace->d->start();
    return workspace;
}

std::unique_ptr<KWinScriptWorkspace> KWinScriptWorkspace::create()
{
    return create(Options{});
}

KWinScriptWorkspace::~KWinScriptWorkspace()
{
    d->unload(d->bridgeScript);
    d->unload(d->hotKeyScript);
    if (d->held)
        d->bus.send(d->held->createReply(QStringLiteral("[]")));
    d->bus.unregisterObject(kBridgePath);
    for (const KWinScript *script : {&d->bridgeScript, &d->hotKeyScript})
        if (!script->path.isEmpty())
            QFile::remove(script->path);
}

bool KWinScriptWorkspace::hide(const RunningApp &app)
{
    return d->request(QStringLiteral("minimise"), d->book.windowsOf(app.pid));
}

bool KWinScriptWorkspace::unhide(const RunningApp &app)
{
    return d->request(QStringLiteral("unminimise"), d->book.windowsOf(app.pid));
}

bool KWinScriptWorkspace::terminate(const RunningApp &app)
{
    return d->request(QStringLiteral("close"), d->book.windowsOf(app.pid));
}

bool KWinScriptWorkspace::activate(const RunningApp &app)
{
    const QList<quint64> windows = d->book.windowsOf(app.pid);
    return !windows.isEmpty() && d->request(QStringLiteral("activate"), {windows.last()});
}

bool KWinScriptWorkspace::isConnected() const
{
    return d->connected;
}

} // namespace platform

#include "kwin_script_workspace.moc"
