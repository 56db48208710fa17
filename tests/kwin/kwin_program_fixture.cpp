/*
 * Puts the program under test on a KWin of the test's own and watches its windows from outside,
 * through a second workspace object on the same bus. startDesktop() has to run first: it starts
 * the server, points this process's environment at it, runs the base SetUp() and creates the
 * observer that startApp(), hidden() and inFront() read. heldFullScreenAbove() passes the observer
 * by and asks KWin itself, with a script that sends its answer back over D-Bus.
 */
#include "tests/kwin/kwin_program_fixture.h"

#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <algorithm>

namespace kwintest {

namespace {

const QString kObserverBus = QStringLiteral("kwin-program-observer");

} // namespace

// A failed ASSERT returns from this function alone, so the caller has to check for a failure
// before it uses the observer.
void KWinProgramFixture::startDesktop(bool xwayland)
{
    ASSERT_TRUE(kwin.start(xwayland)) << qPrintable(kwin.problem());
    const QProcessEnvironment env = kwin.environment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"})
        qputenv(name, env.value(QLatin1String(name)).toLocal8Bit());
    // The loop has just set DISPLAY to an empty string here, as KWin's environment has none
    // without an X server; an empty variable still counts as set, so it is removed.
    if (!xwayland) {
        qunsetenv("DISPLAY");
        needsXDisplay = false;
    }
    qunsetenv("XAUTHORITY");
    qputenv("XDG_SESSION_TYPE", "wayland");
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    ProgramFixture::SetUp();
    platform::KWinScriptWorkspace::Options options;
    options.bus = kwin.connect(kObserverBus);
    options.scriptDirectory = scripts.path();
    options.scriptPrefix = QStringLiteral("program-observer");
    options.applicationDirs = {QStringLiteral("/nonexistent")};
    observer = platform::KWinScriptWorkspace::create(options);
    ASSERT_TRUE(observer);
    observer->setSessionRunning(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return observer->isConnected(); }, 30000));
}

void KWinProgramFixture::TearDown()
{
    ProgramFixture::TearDown();
    for (QProcess *p : {&blocked, &allowed})
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
    // The observer works on this connection, so it goes before the connection is closed.
    observer.reset();
    QDBusConnection::disconnectFromBus(kObserverBus);
}

bool KWinProgramFixture::startApp(QProcess &p, const QString &id, const QString &title)
{
    QProcessEnvironment env = kwin.environment();
    // KWin's environment may offer an X display too; this keeps the window a native Wayland one.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(SORVANEL_TEST_BIN_DIR "/wayland_test_window"), {id, title});
    // A program that fails to start shows only here, as false after 30 seconds without a window.
    return QTest::qWaitFor([&] { return !observer->runningApplications(id).isEmpty(); }, 30000);
}

std::optional<bool> KWinProgramFixture::hidden(const QString &id) const
{
    const QList<platform::RunningApp> apps = observer->runningApplications(id);
    // all_of is true for an empty list, so an application without windows would otherwise count as
    // hidden.
    if (apps.isEmpty())
        return std::nullopt;
    return std::all_of(apps.cbegin(), apps.cend(), [](const platform::RunningApp &a) { return a.isHidden; });
}

namespace {

// Takes the one line a script of the test's own tells it.
class ScriptAnswer : public QDBusVirtualObject {
public:
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        // Takes the first argument of whatever message comes to the path; a message without one
        // leaves the text empty, which reads as no answer yet.
        text = message.arguments().value(0).toString();
        connection.send(message.createReply());
        return true;
    }
    QString introspect(const QString &) const override { return {}; }
    QString text;
};

} // namespace

bool KWinProgramFixture::heldFullScreenAbove(qint64 pid, const QString &caption)
{
    const QString connectionName = QStringLiteral("kwin-program-facts");
    QDBusConnection bus = kwin.connect(connectionName);
    ScriptAnswer answer;
    if (!bus.registerVirtualObject(QStringLiteral("/Facts"), &answer))
        return false;
    QFile script(scripts.filePath(QStringLiteral("facts.js")));
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    script.write(QStringLiteral("const list = typeof workspace.windowList === \"function\" ? workspace.windowList()"
                                " : workspace.clientList();\n"
                                "callDBus(\"%1\", \"/Facts\", \"org.sorvanel.Facts\", \"Tell\", JSON.stringify("
                                "list.map(function (w) { return { pid: Number(w.pid), caption: String(w.caption),"
                                " fullScreen: !!w.fullScreen, keepAbove: !!w.keepAbove }; })));\n")
                     .arg(bus.baseService())
                     .toUtf8());
    script.close();
    const auto ask = [&](const QString &path, const QString &interface, const QString &method,
                         const QVariantList &arguments) {
        QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), path, interface, method);
        m.setArguments(arguments);
        return bus.call(m, QDBus::Block, 10000);
    };
    const QString plugin = QStringLiteral("program-facts");
    // KWin does not load a second script under a name already loaded, so one left by an earlier
    // call goes first.
    ask(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"), QStringLiteral("unloadScript"),
        {plugin});
    const QDBusMessage loaded = ask(QStringLiteral("/Scripting"), QStringLiteral("org.kde.kwin.Scripting"),
                                    QStringLiteral("loadScript"), {script.fileName(), plugin});
    // An error reply can carry its message as first argument, which toInt() turns into 0, a valid
    // id; hence the check of the reply's type as well.
    const int id = loaded.arguments().value(0, -1).toInt();
    if (loaded.type() != QDBusMessage::ReplyMessage || id < 0)
        return false;
    // KWin versions differ in the path of a loaded script, so the second form is tried when the
    // first gets an error.
    if (ask(QStringLiteral("/Scripting/Script%1").arg(id), QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run"),
            {})
            .type()
        != QDBusMessage::ReplyMessage)
        ask(QStringLiteral("/%1").arg(id), QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run"), {});
    // The wait runs the event loop, which delivers the script's call to the answer object. A KWin
    // without windows still answers, with "[]".
    const bool told = QTest::qWaitFor([&] { return !answer.text.isEmpty(); }, 10000);
    bus.unregisterObject(QStringLiteral("/Facts"));
    QDBusConnection::disconnectFromBus(connectionName);
    if (!told)
        return false;
    const QJsonArray windows = QJsonDocument::fromJson(answer.text.toUtf8()).array();
    return std::any_of(windows.cbegin(), windows.cend(), [&](const QJsonValue &v) {
        const QJsonObject w = v.toObject();
        return qint64(w.value(QLatin1String("pid")).toDouble()) == pid
               && w.value(QLatin1String("caption")).toString().startsWith(caption)
               && w.value(QLatin1String("fullScreen")).toBool() && w.value(QLatin1String("keepAbove")).toBool();
    });
}

bool KWinProgramFixture::inFront(qint64 pid) const
{
    const std::optional<platform::RunningApp> front = observer->frontmostApplication();
    return front && front->pid == pid;
}

} // namespace kwintest
