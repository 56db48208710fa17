/*
 * Talks to GNOME Shell over the bus without blocking and boils the answers down to one status.
 * start() asks for the bus name and, on a separate path, for the shell's version, which leads to
 * the install and then to the extension's state. Holding the name opens the way to greet(), whose
 * answer makes isGreeted() true. Replies write what they learn into facts_, and settle() turns
 * that into status_. look() is meant to be called repeatedly, as each call moves on only the step
 * still missing.
 */
#include "platform/wayland/shell_companion.h"

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace platform {

namespace {

const QString kShellService = QStringLiteral("org.gnome.Shell");
// An answer later than this is given up on; the next look asks again.
constexpr int kShellAnswerTimeoutMs = 2000;
// An enabled extension that has not answered within this long counts as broken.
constexpr int kSilentBeforeBrokenMs = 6000;

} // namespace

ShellCompanion::ShellCompanion(const Options &options)
    : options_(options), shellWatcher_(kShellService, options_.bus, QDBusServiceWatcher::WatchForOwnerChange)
{
    // The signal comes when the shell appears, goes or is replaced; only the new owner matters
    // here, and it is empty when the shell has gone.
    connect(&shellWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) { shellChanged(newOwner); });
}

QDBusMessage ShellCompanion::call(const QString &method, const QVariantList &arguments)
{
    QDBusMessage m = QDBusMessage::createMethodCall(kShellService, QLatin1String(shellExtension::kObjectPath),
                                                    QLatin1String(shellExtension::kInterface), method);
    m.setArguments(arguments);
    return m;
}

void ShellCompanion::ask(const QDBusMessage &message, std::function<void(const QDBusMessage &)> done)
{
    // The watcher also finishes on an error or a timeout, so `done` runs then too, with an error
    // message. requestName() and greet() rely on this to clear their in-progress flags. With
    // `this` as parent and context, no answer reaches a destroyed object.
    auto *watcher = new QDBusPendingCallWatcher(options_.bus.asyncCall(message, kShellAnswerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done = std::move(done)] {
        // Deletion waits for the event loop, so the reply can still be read on the next line.
        watcher->deleteLater();
        done(watcher->reply());
    });
}

void ShellCompanion::start()
{
    // The clock has to run before any greeting can fail, because greet() measures the extension's
    // silence with it.
    silentSince_.start();
    requestName();
    readShellVersion();
}

// A call that sends a request still returns false: the answer arrives through the event loop, and
// a later look sees it.
bool ShellCompanion::look()
{
    if (!nameHeld_) {
        requestName();
        return false;
    }
    if (isGreeted())
        return true;
    greet();
    return false;
}

void ShellCompanion::lost()
{
    // Without an answered version isGreeted() is false, so the next look() sends a new greeting.
    facts_.answeredVersion.reset();
    settle();
}

void ShellCompanion::settle()
{
    const shellExtension::Status now = shellExtension::statusOf(facts_);
    if (now == status_)
        return;
    const shellExtension::Status before = status_;
    // Stored before the signal goes out, so a receiver finds the new status in status() and the
    // old one in the argument.
    status_ = now;
    emit statusChanged(before);
}

void ShellCompanion::requestName()
{
    // Queued behind an earlier copy of the program (one killed a moment ago whose
    // connection the bus has not closed yet), the name comes when that copy goes: asked
    // again on each look until it is held, so a queued or failed request is not the end.
    if (requestingName_)
        return;
    requestingName_ = true;
    QDBusMessage m =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
    // Flags of 0 let the bus queue the request. The reply is then 2, which leaves nameHeld_ false;
    // once the earlier owner has gone, the next request is answered with 4 and the name counts as
    // held.
    m.setArguments({QString::fromLatin1(shellExtension::kProgramBusName), 0u});
    ask(m, [this](const QDBusMessage &reply) {
        requestingName_ = false;
        const uint result = reply.arguments().value(0).toUInt();
        // 1: now the owner; 4: already the owner.
        nameHeld_ = reply.type() == QDBusMessage::ReplyMessage && (result == 1 || result == 4);
        // Does nothing if the name was not obtained, since greet() checks nameHeld_ itself.
        greet();
    });
}

void ShellCompanion::readShellVersion()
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
        // Installing comes before the state is read, so that installedNow is already set when
        // statusOf() meets a shell that does not know the extension: the result is then
        // needsLogin, not unknown.
        if (major && options_.installExtension)
            installFor(*major);
        readExtensionState();
    });
}

void ShellCompanion::installFor(int major)
{
    QString dataHome = options_.dataHome;
    if (dataHome.isEmpty())
        dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const std::optional<bool> changed =
        shellExtension::install(shellExtension::folderIn(dataHome), shellExtension::filesFor(major));
    // The settings are touched only when a file was really written. With unchanged files a start
    // leaves the list alone, so an extension the user took out of it stays out.
    if (changed && *changed) {
        facts_.installedNow = true;
        enableInSettings();
    }
}

// The shell reads its list of enabled extensions at the next login: the entry goes in now,
// through the desktop's settings tool (the shell's own call knows only loaded extensions).
// The list is read first, and written back with the extension in it.
void ShellCompanion::enableInSettings()
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (tool.isEmpty())
        return;
    auto *get = new QProcess(this);
    connect(get, &QProcess::finished, this, [this, get, tool](int code, QProcess::ExitStatus status) {
        get->deleteLater();
        // The output is used only after a clean exit with code 0, because what is made from it
        // replaces the user's whole list.
        if (status == QProcess::NormalExit && code == 0)
            writeEnabledList(tool, QString::fromUtf8(get->readAllStandardOutput()));
    });
    get->start(tool, {QStringLiteral("get"), QStringLiteral("org.gnome.shell"), QStringLiteral("enabled-extensions")});
}

void ShellCompanion::writeEnabledList(const QString &tool, const QString &enabled)
{
    // Nothing comes back when the extension is already listed or the text is not a list; the
    // setting is then not written.
    const std::optional<QString> list = shellExtension::withExtensionEnabled(enabled);
    if (!list)
        return;
    auto *set = new QProcess(this);
    connect(set, &QProcess::finished, set, &QObject::deleteLater);
    // The list travels as a single argument with no command shell between, so its quotes and
    // spaces arrive as they are.
    set->start(tool,
               {QStringLiteral("set"), QStringLiteral("org.gnome.shell"), QStringLiteral("enabled-extensions"), *list});
}

// Sends two independent questions. Their answers may come in either order, so each one updates its
// own fact and settles by itself.
void ShellCompanion::readExtensionState()
{
    QDBusMessage info = QDBusMessage::createMethodCall(kShellService, QStringLiteral("/org/gnome/Shell"),
                                                       QStringLiteral("org.gnome.Shell.Extensions"),
                                                       QStringLiteral("GetExtensionInfo"));
    info.setArguments({QString::fromLatin1(shellExtension::kUuid)});
    ask(info, [this](const QDBusMessage &reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
            return;
        // The shell answers with a map of properties; one without "state" means it does not know
        // the extension, and the fact is cleared.
        const QVariantMap map = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
        if (map.contains(QStringLiteral("state")))
            facts_.shellState = int(map.value(QStringLiteral("state")).toDouble());
        else
            facts_.shellState.reset();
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
        // Any other type leaves the fact as it was; an invalid value would read as false and pass
        // for the switch being off.
        if (v.typeId() == QMetaType::Bool)
            facts_.userExtensionsOff = !v.toBool();
        settle();
    });
}

void ShellCompanion::shellChanged(const QString &newOwner)
{
    // A restarted shell knows nothing of this program: greet it and read everything again.
    facts_.answeredVersion.reset();
    // Sent after the answered version is cleared, so receivers already find isGreeted() false.
    emit shellReplaced();
    silentSince_.restart();
    settle();
    if (!newOwner.isEmpty()) {
        greet();
        readExtensionState();
    }
}

void ShellCompanion::greet()
{
    // One greeting at a time, and none before the name is held, as the extension takes orders from
    // that name.
    if (greeting_ || !nameHeld_)
        return;
    greeting_ = true;
    ask(call(QStringLiteral("Hello"), {QStringLiteral(SORVANEL_VERSION)}), [this](const QDBusMessage &reply) {
        greeting_ = false;
        // The answer must be an unsigned number and a string; the number is the extension's
        // version. A reply of another form is treated like a failed greeting.
        if (reply.type() == QDBusMessage::ReplyMessage && reply.signature() == QLatin1String("us")) {
            facts_.answeredVersion = reply.arguments().value(0).toUInt();
            // The status is brought up to date before greeted() is sent. An outdated extension
            // also counts as greeted.
            settle();
            emit greeted();
            return;
        }
        // The extension hears of this program's name a moment after the bus gives it.
        if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.AccessDenied") && quickRetries_++ < 20) {
            // The retries are 50 ms apart, at most 20, so about a second in all; after that,
            // look() has to ask again.
            QTimer::singleShot(50, this, [this] { greet(); });
            return;
        }
        // Only an extension the shell calls enabled (1) can be judged silent. A failure after 4000
        // ms changes nothing, one after 6001 ms sets state 3, which statusOf() reads as broken. A
        // later answer still wins, because statusOf() looks at the answered version first.
        if (!facts_.answeredVersion && facts_.shellState == 1 && silentSince_.elapsed() > kSilentBeforeBrokenMs) {
            facts_.shellState = 3;
            settle();
        }
    });
}

} // namespace platform
