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

// The object the script calls. Every call is checked against KWin's bus connection.
class KWinBridge : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.sorvanel.KWinBridge")
public:
    explicit KWinBridge(KWinScriptWorkspace::Private *d) : d_(d) {}

public slots:
    void Report(const QString &kind, const QString &payload);
    QString Next();

private:
    bool fromKWin();
    KWinScriptWorkspace::Private *d_;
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
        : q(owner), options(o), bus(o.bus), bridge(this), book(owner->book())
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
    void loadWanted();
    void load(KWinScript &script);
    void unload(KWinScript &script);
    void finishDraining();
    void report(const QString &kind, const QJsonDocument &payload);
    void deliver(const ToplevelBook::Notices &found) { q->tell(found); }
    bool request(const QString &op, const QList<quint64> &windows);
    void answerHeld();
};

bool KWinBridge::fromKWin()
{
    if (!calledFromDBus())
        return false;
    // Only KWin's own connection speaks for the script; a name that merely claims to be it
    // is not enough.
    if (d_->kwinOwner.isEmpty() || message().service() != d_->kwinOwner) {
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
    d_->report(kind, doc);
}

QString KWinBridge::Next()
{
    if (!fromKWin())
        return {};
    if (!d_->requests.isEmpty()) {
        const QString out = QString::fromUtf8(QJsonDocument(d_->requests).toJson(QJsonDocument::Compact));
        d_->requests = {};
        return out;
    }
    if (d_->draining) {
        // The script carried out the last requests and asks again: the session is over.
        d_->finishDraining();
        return QStringLiteral("[]");
    }
    // Held until there is a request, or answered with none before KWin gives up on it.
    d_->answerHeld();
    setDelayedReply(true);
    d_->held = message();
    d_->holdTimer.start();
    return {};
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
                     [this](const QString &, const QString &, const QString &owner) {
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
                     });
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

void KWinScriptWorkspace::Private::loadWanted()
{
    load(hotKeyScript);
    if (sessionRunning)
        load(bridgeScript);
}

void KWinScriptWorkspace::Private::load(KWinScript &script)
{
    const QString text = scriptFor(bus.baseService(), script.source);
    if (text.isEmpty())
        return;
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
        return;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(text.toUtf8());
    if (!file.commit())
        return;
    const QString owner = kwinOwner;
    KWinScript *s = &script;
    s->loading = true;
    auto call = [this](const QString &path, const QString &interface, const QString &method, const QVariantList &args) {
        QDBusMessage m = QDBusMessage::createMethodCall(kwinOwner, path, interface, method);
        m.setArguments(args);
        return new QDBusPendingCallWatcher(bus.asyncCall(m), q);
    };
    // One copy of the script at a time: a copy left by an earlier run goes.
    auto *unloading = call(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"),
                           QStringLiteral("unloadScript"), {s->plugin});
    QObject::connect(unloading, &QDBusPendingCallWatcher::finished, q, [this, call, unloading, owner, s] {
        unloading->deleteLater();
        // KWin restarted, or the session ended before the script was in.
        if (owner != kwinOwner || (s == &bridgeScript && (!sessionRunning || draining))) {
            s->loading = false;
            return;
        }
        auto *loading = call(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"),
                             QStringLiteral("loadScript"), {s->path, s->plugin});
        QObject::connect(loading, &QDBusPendingCallWatcher::finished, q, [this, call, loading, owner, s] {
            loading->deleteLater();
            s->loading = false;
            const QDBusPendingReply<int> id = *loading;
            if (owner != kwinOwner)
                return;
            if (id.isError() || id.value() < 0) {
                // A KWin that has just taken its name may not serve scripts yet.
                if (++s->attempts < kLoadAttempts)
                    QTimer::singleShot(kLoadRetryMs, q, [this, owner, s] {
                        if (owner == kwinOwner && !s->loaded && (s != &bridgeScript || (sessionRunning && !draining)))
                            load(*s);
                    });
                return;
            }
            s->loaded = true;
            if (s == &bridgeScript && (!sessionRunning || draining)) {
                // The session ended while KWin was loading it.
                unload(*s);
                return;
            }
            // Plasma 5.27 and 6 serve a loaded script here; older ones at "/N".
            auto *running = call(QStringLiteral("/Scripting/Script%1").arg(id.value()),
                                 QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run"), {});
            const int number = id.value();
            QObject::connect(running, &QDBusPendingCallWatcher::finished, q, [call, running, number] {
                running->deleteLater();
                if (running->isError())
                    call(QStringLiteral("/%1").arg(number), QStringLiteral("org.kde.kwin.Script"),
                         QStringLiteral("run"), {});
            });
        });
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
