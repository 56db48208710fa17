// The KWin workspace against a real headless KWin with native Wayland applications.
#include "platform/wayland/kwin_script_workspace.h"
#include "tests/kwin/kwin_server.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using platform::KWinScriptWorkspace;
using platform::RunningApp;

// Each id serves twice: it is given to the test application as --app-id and looked for as the
// bundleID the workspace reports, so both uses must stay the same string.
const QString kWriter = QStringLiteral("org.example.Writer");
const QString kChatter = QStringLiteral("org.example.Chatter");

// The answer to a call, waited for with the event loop running: the program under test
// answers from this very thread.
QDBusMessage answerTo(QDBusConnection &bus, const QDBusMessage &call)
{
    // The call gives up after 5 s, before the 10 s wait below does, so a peer that stays silent
    // ends as an error reply and not as a call still pending.
    QDBusPendingCall pending = bus.asyncCall(call, 5000);
    (void)QTest::qWaitFor([&] { return pending.isFinished(); }, 10000);
    return pending.reply();
}

// Each test gets a bus and a KWin of its own, so scripts, windows and shortcuts do not carry over.
// SetUp only starts the server: a test starts its applications and calls connect() itself, because
// which of them comes first matters to what it checks.
class KWinWorkspace : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kwin.start()) << qPrintable(kwin.problem()); }
    void TearDown() override
    {
        // The workspace goes first, while KWin and its bus connection are still there for it to
        // unload its scripts. After a failed SetUp it is still null, and the reset does nothing.
        workspace.reset();
        // Qt keeps connections by name for the whole process, so the name is given up here: the
        // next test uses it again on another bus.
        QDBusConnection::disconnectFromBus(QStringLiteral("kwin-test-program"));
    }

    // The workspace made, and a session started in it (`session`).
    bool connect(bool session = true)
    {
        KWinScriptWorkspace::Options options;
        options.bus = kwin.connect(QStringLiteral("kwin-test-program"));
        options.scriptDirectory = dir.path();
        options.applicationDirs = {QStringLiteral("/nonexistent")};
        workspace = KWinScriptWorkspace::create(options);
        if (!workspace)
            return false;
        // Without a session, true means only that the workspace was made. The hot key's script may
        // not be loaded yet, so callers wait for it themselves.
        if (!session)
            return true;
        workspace->setSessionRunning(true);
        return QTest::qWaitFor([&] { return workspace->isConnected(); }, 20000);
    }
    std::optional<RunningApp> appOf(const QString &id) const
    {
        // Reads the workspace's present list, so the answer can change whenever the event loop
        // runs. The tests wait for a value before they dereference it.
        const QList<RunningApp> apps = workspace->runningApplications(id);
        return apps.isEmpty() ? std::nullopt : std::optional(apps.first());
    }
    bool scriptLoaded(const QString &kind = QStringLiteral("bridge")) const
    {
        // Asks KWin and not the workspace, so it still works after the workspace is destroyed.
        QDBusMessage m =
            QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                                           QStringLiteral("org.kde.kwin.Scripting"), QStringLiteral("isScriptLoaded"));
        // The default kind asks for "sorvanel-bridge", the window script that runs with a session;
        // "hot-key" asks for "sorvanel-hot-key", which is loaded outside one too.
        m << QStringLiteral("sorvanel-%1").arg(kind);
        const QDBusReply<bool> reply = kwin.connect(QStringLiteral("kwin-test-probe")).call(m);
        // A failed call counts as not loaded, just as a plain false does.
        return reply.isValid() && reply.value();
    }

    // Members are destroyed in reverse order, so the workspace ends before the script directory
    // and the KWin it was given.
    kwintest::KWinServer kwin;
    QTemporaryDir dir;
    std::unique_ptr<KWinScriptWorkspace> workspace;
};

TEST_F(KWinWorkspace, SeesActivatesHidesAndClosesNativeWindows)
{
    auto writer = kwin.startClient({"--app-id", kWriter, "--title", "Draft"});
    // The further window that --map-later brings is what the applicationShown step below waits
    // for.
    auto chatter = kwin.startClient({"--app-id", kChatter, "--title", "Chat", "--map-later", "5000"});
    ASSERT_TRUE(writer && chatter);
    ASSERT_TRUE(connect()) << "the script never reported";
    EXPECT_TRUE(scriptLoaded());
    ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(kWriter) && appOf(kChatter); }, 10000));
    // KWin names the processes: the applications carry their real pids.
    EXPECT_EQ(appOf(kWriter)->pid, qint32(writer->processId()));
    EXPECT_EQ(appOf(kChatter)->pid, qint32(chatter->processId()));

    // The spy is in place before the request, so a notice that comes at once is not missed.
    QSignalSpy activated(workspace.get(), &platform::Workspace::applicationActivated);
    ASSERT_TRUE(workspace->activate(*appOf(kWriter)));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto front = workspace->frontmostApplication();
            return front && front->bundleID == kWriter;
        },
        10000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Searches all the notices for the writer, since the other application may have been
            // activated as well.
            return std::any_of(activated.cbegin(), activated.cend(), [](const QList<QVariant> &notice) {
                return notice.first().value<RunningApp>().bundleID == kWriter;
            });
        },
        5000));

    QSignalSpy shown(workspace.get(), &platform::Workspace::applicationShown);
    ASSERT_TRUE(workspace->hide(*appOf(kChatter)));
    // A hidden application stays in the list with isHidden set, which is why appOf can be
    // dereferenced here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(kChatter)->isHidden; }, 10000));
    EXPECT_FALSE(appOf(kWriter)->isHidden);
    // The application maps a further window by itself: told as shown, for the engine to hide.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 15000));
    ASSERT_TRUE(workspace->hide(*appOf(kChatter)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(kChatter)->isHidden; }, 10000));

    ASSERT_TRUE(workspace->unhide(*appOf(kChatter)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !appOf(kChatter)->isHidden; }, 10000));

    ASSERT_TRUE(workspace->terminate(*appOf(kWriter)));
    // Waited for with the event loop running: the program answers the script from it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return writer->state() == QProcess::NotRunning; }, 10000))
        << "the close request did not end the application";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !appOf(kWriter); }, 10000));

    // Destroyed here and not left to TearDown, so that the unloading can be watched. From here on
    // appOf must not be called, as it uses the workspace; scriptLoaded does not.
    workspace.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !scriptLoaded() && !scriptLoaded(QStringLiteral("hot-key")); }, 10000))
        << "a script stayed loaded";
}

TEST_F(KWinWorkspace, RunsTheWindowScriptOnlyWhileASessionRuns)
{
    auto chatter = kwin.startClient({"--app-id", kChatter, "--title", "Chat"});
    ASSERT_TRUE(chatter);
    ASSERT_TRUE(connect(false));
    // Before a session: the hot key's script only.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scriptLoaded(QStringLiteral("hot-key")); }, 20000));
    EXPECT_FALSE(scriptLoaded());
    EXPECT_FALSE(workspace->isConnected());

    // The second round shows that the script can be loaded again under the same name after it was
    // unloaded, and that the list fills anew.
    for (int session = 1; session <= 2; ++session) {
        SCOPED_TRACE(session);
        QSignalSpy launched(workspace.get(), &platform::Workspace::applicationLaunched);
        workspace->setSessionRunning(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(kChatter).has_value(); }, 20000)) << "the script was not loaded";
        EXPECT_TRUE(scriptLoaded());
        // Running before the session started: not a launch (a blocked launch is closed).
        QCoreApplication::processEvents();
        EXPECT_TRUE(launched.isEmpty());
        ASSERT_TRUE(workspace->hide(*appOf(kChatter)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(kChatter)->isHidden; }, 10000));

        // The end: the window is shown again, and then the script goes.
        ASSERT_TRUE(workspace->unhide(*appOf(kChatter)));
        // Follows the unhide with no wait between, so the workspace has to get that request to
        // KWin before it takes the script away. The last check of this test shows whether it did.
        workspace->setSessionRunning(false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !scriptLoaded(); }, 10000)) << "the script stayed loaded";
        EXPECT_TRUE(scriptLoaded(QStringLiteral("hot-key")));
        EXPECT_FALSE(workspace->isConnected());
        EXPECT_FALSE(appOf(kChatter).has_value());
    }
    // Shown again before the script went: the next session's list says so.
    workspace->setSessionRunning(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(kChatter).has_value(); }, 20000));
    EXPECT_FALSE(appOf(kChatter)->isHidden) << "the window hidden in the session stayed hidden after it";
}

TEST_F(KWinWorkspace, HoldsTheThoughtHotKeyAsAGlobalShortcut)
{
    // Outside a session too.
    ASSERT_TRUE(connect(false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scriptLoaded(QStringLiteral("hot-key")); }, 20000));
    QSignalSpy pressed(workspace.get(), &KWinScriptWorkspace::hotKeyPressed);
    QDBusConnection probe = kwin.connect(QStringLiteral("kwin-test-probe"));
    // Pressed the way the desktop's shortcut service presses it.
    QDBusMessage press = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/component/kwin"),
        QStringLiteral("org.kde.kglobalaccel.Component"), QStringLiteral("invokeShortcut"));
    press << QStringLiteral("sorvanel-quick-thought");
    // The script is in once KWin has run it and the shortcut is KWin's.
    const QDBusMessage names = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/component/kwin"),
        QStringLiteral("org.kde.kglobalaccel.Component"), QStringLiteral("shortcutNames"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // An error reply has no string list as its first argument, so it reads as an empty
            // list and the wait simply asks again.
            return answerTo(probe, names)
                .arguments()
                .value(0)
                .toStringList()
                .contains(QStringLiteral("sorvanel-quick-thought"));
        },
        20000));
    const QDBusMessage answer = answerTo(probe, press);
    ASSERT_NE(answer.type(), QDBusMessage::ErrorMessage) << qPrintable(answer.errorMessage());
    EXPECT_TRUE(QTest::qWaitFor([&] { return pressed.size() == 1; }, 10000));
}

TEST_F(KWinWorkspace, RefusesEveryCallerButKWin)
{
    auto writer = kwin.startClient({"--app-id", kWriter, "--title", "Draft"});
    ASSERT_TRUE(writer);
    ASSERT_TRUE(connect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(kWriter).has_value(); }, 10000));
    // Calls to the program go to its connection's unique bus name, found through the connection
    // name that connect() used.
    const QString program = kwin.connect(QStringLiteral("kwin-test-program")).baseService();
    QDBusConnection stranger = kwin.connect(QStringLiteral("kwin-test-stranger"));
    const QString forged = QStringLiteral(R"({"id":"x","appId":"org.example.Forged","pid":1,"active":true})");
    // The two kinds would do opposite harm if accepted: "added" would put in an application that
    // does not exist, and "list" with [] would drop the real one.
    for (const QString &kind : {QStringLiteral("added"), QStringLiteral("list")}) {
        QDBusMessage m = QDBusMessage::createMethodCall(
            program, QStringLiteral("/Bridge"), QStringLiteral("org.sorvanel.KWinBridge"), QStringLiteral("Report"));
        m << kind << (kind == QLatin1String("list") ? QStringLiteral("[]") : forged);
        const QDBusMessage reply = answerTo(stranger, m);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << qPrintable(kind);
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied")) << qPrintable(kind);
    }
    QDBusMessage next = QDBusMessage::createMethodCall(
        program, QStringLiteral("/Bridge"), QStringLiteral("org.sorvanel.KWinBridge"), QStringLiteral("Next"));
    EXPECT_EQ(answerTo(stranger, next).type(), QDBusMessage::ErrorMessage);
    // Lets events still queued take effect first, so that a change made late would show in the two
    // checks below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(appOf(QStringLiteral("org.example.Forged")));
    EXPECT_TRUE(appOf(kWriter)) << "a forged empty list emptied the workspace";
    QDBusConnection::disconnectFromBus(QStringLiteral("kwin-test-stranger"));
}

TEST_F(KWinWorkspace, LoadsTheScriptAgainWhenKWinRestarts)
{
    ASSERT_TRUE(connect());
    kwin.stopKWin();
    // The loss has to be noticed before KWin starts again; otherwise the old connection could pass
    // for the new one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace->isConnected(); }, 10000));
    ASSERT_TRUE(kwin.startKWin()) << qPrintable(kwin.problem());
    // Started only on the new KWin, so seeing it proves that the script was loaded there. The test
    // does not call setSessionRunning again: the workspace has to remember that a session runs.
    auto writer = kwin.startClient({"--app-id", kWriter, "--title", "Draft"});
    ASSERT_TRUE(writer);
    EXPECT_TRUE(QTest::qWaitFor([&] { return appOf(kWriter).has_value(); }, 20000));
}

} // namespace
