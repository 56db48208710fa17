// The GNOME Shell workspace against a real headless GNOME Shell with the program's extension
// (scripts/with-gnome-shell): native Wayland and XWayland windows are seen, hidden, shown
// again and asked for; a caller other than the program is refused and hears nothing of the
// windows; windows come back when the program goes away.
#include "platform/wayland/gnome_shell_hot_key.h"
#include "platform/wayland/gnome_shell_workspace.h"
#include "platform/wayland/shell_extension.h"
#include "platform/wayland/shell_extension_signals.h"
#include "tests/gnome/shell_user.h"
#include "tests/gnome/test_window.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

using platform::GnomeShellWorkspace;
using platform::RunningApp;

constexpr int kWaitMs = 10000;

std::optional<RunningApp> appWith(const GnomeShellWorkspace &workspace, const QString &bundleID)
{
    const QList<RunningApp> found = workspace.runningApplications(bundleID);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

bool hiddenNow(const GnomeShellWorkspace &workspace, const QString &bundleID)
{
    const std::optional<RunningApp> app = appWith(workspace, bundleID);
    return app && app->isHidden;
}

// Waits for what the shell says, past the workspace's own guess after an order: two fresh
// looks at the windows.
bool shellSays(const std::function<bool()> &condition, int ms = kWaitMs)
{
    QTest::qWait(2200);
    return QTest::qWaitFor(condition, ms);
}

class GnomeShellExtension : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            GTEST_SKIP() << "runs only under scripts/with-gnome-shell";
        GnomeShellWorkspace::Options options;
        options.installExtension = false;
        workspace = std::make_unique<GnomeShellWorkspace>(options);
        ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->isConnected(); }, kWaitMs));
        EXPECT_EQ(workspace->extensionStatus(), platform::shellExtension::Status::ready);
    }

    std::unique_ptr<GnomeShellWorkspace> workspace;
};

TEST_F(GnomeShellExtension, SeesHidesAndShowsNativeAndXWaylandWindows)
{
    for (const bool xwayland : {false, true}) {
        SCOPED_TRACE(xwayland ? "XWayland" : "native Wayland");
        const QString id = xwayland ? QStringLiteral("org.example.OldToolkit") : QStringLiteral("org.example.Native");
        TestWindow window(id, QStringLiteral("Blocked window"), xwayland);
        ASSERT_TRUE(QTest::qWaitFor([&] { return appWith(*workspace, id).has_value(); }, kWaitMs));
        const RunningApp app = *appWith(*workspace, id);
        EXPECT_TRUE(app.isRegular());
        EXPECT_FALSE(app.isHidden);
        EXPECT_EQ(app.pid, qint32(window.pid()));

        ASSERT_TRUE(workspace->hide(app));
        EXPECT_TRUE(shellSays([&] { return hiddenNow(*workspace, id); }));

        ASSERT_TRUE(workspace->unhide(app));
        EXPECT_TRUE(shellSays([&] { return !hiddenNow(*workspace, id); }));
    }
}

TEST_F(GnomeShellExtension, TellsAnActivationRequestAndAWindowMappedAgain)
{
    // The user brings it forward from the dash.
    const QString id = QStringLiteral("org.example.Requester");
    TestWindow window(id, QStringLiteral("Requester"), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appWith(*workspace, id).has_value(); }, kWaitMs));
    ASSERT_TRUE(workspace->hide(*appWith(*workspace, id)));
    ASSERT_TRUE(shellSays([&] { return hiddenNow(*workspace, id); }));

    QSignalSpy requested(workspace.get(), &platform::Workspace::applicationRequested);
    QSignalSpy activated(workspace.get(), &platform::Workspace::applicationActivated);
    ASSERT_TRUE(shellUser::activateWindow(QStringLiteral("Requester")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return requested.size() + activated.size() > 0; }, kWaitMs));
    const QSignalSpy &told = requested.isEmpty() ? activated : requested;
    EXPECT_EQ(told.first().first().value<RunningApp>().bundleID, id);

    // Hidden again, the application shows a window of its own accord: told as shown, not as
    // asked for.
    ASSERT_TRUE(workspace->hide(*appWith(*workspace, id)));
    ASSERT_TRUE(shellSays([&] { return hiddenNow(*workspace, id); }));
    requested.clear();
    activated.clear();
    QSignalSpy shown(workspace.get(), &platform::Workspace::applicationShown);
    window.tell("window Second");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, kWaitMs));
    EXPECT_TRUE(requested.isEmpty());
}

TEST_F(GnomeShellExtension, RefusesEveryCallerButTheProgram)
{
    const QString id = QStringLiteral("org.example.Target");
    TestWindow window(id, QStringLiteral("Target"), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appWith(*workspace, id).has_value(); }, kWaitMs));

    QDBusConnection foreign = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("foreign"));
    ASSERT_TRUE(foreign.isConnected());
    const auto ask = [&](const QString &method, const QVariantList &args) {
        QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"),
                                                        QLatin1String(platform::shellExtension::kObjectPath),
                                                        QLatin1String(platform::shellExtension::kInterface), method);
        m.setArguments(args);
        return foreign.call(m, QDBus::Block, 5000);
    };
    const QDBusMessage listed = ask(QStringLiteral("ListWindows"), {});
    EXPECT_EQ(listed.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(listed.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    const QDBusMessage hello = ask(QStringLiteral("Hello"), {QStringLiteral("0")});
    EXPECT_EQ(hello.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    // An order to hide from a stranger does nothing, whichever window it names.
    QDBusMessage list = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Shell"), QLatin1String(platform::shellExtension::kObjectPath),
        QLatin1String(platform::shellExtension::kInterface), QStringLiteral("ListWindows"));
    const QDBusMessage mine = QDBusConnection::sessionBus().call(list, QDBus::Block, 5000);
    ASSERT_EQ(mine.type(), QDBusMessage::ReplyMessage);
    const QDBusArgument arg = mine.arguments().constFirst().value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        arg.beginStructure();
        qulonglong wid = 0;
        arg >> wid;
        arg.endStructure();
        const QDBusMessage denied = ask(QStringLiteral("Minimize"), {QVariant::fromValue(wid)});
        EXPECT_EQ(denied.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    }
    arg.endArray();
    // Each order was refused before its answer came: the shell's screen, read after them all,
    // still shows the window.
    const QList<shellUser::Window> seen = shellUser::windows();
    const auto target = std::find_if(seen.cbegin(), seen.cend(), [](const shellUser::Window &w) {
        return w.title == QLatin1String("Target") && !w.overrideRedirect;
    });
    ASSERT_NE(target, seen.cend()) << "the shell did not tell its windows";
    EXPECT_FALSE(target->minimised);
    QDBusConnection::disconnectFromBus(QStringLiteral("foreign"));
}

// The extension's signals name windows and tell where the focus is: they go to the program's
// connection alone, and another client on the bus that listens for them hears none.
TEST_F(GnomeShellExtension, TellsOfTheWindowsToTheProgramAlone)
{
    const QString listenerName = QStringLiteral("listener");
    QDBusConnection listener = QDBusConnection::connectToBus(QDBusConnection::SessionBus, listenerName);
    ASSERT_TRUE(listener.isConnected());
    // Both listen the same way: a match on the shell's signals of the extension's interface,
    // for any destination.
    using Signals = platform::ShellExtensionSignals;
    Signals mine(QDBusConnection::sessionBus(), nullptr);
    Signals theirs(listener, nullptr);
    QSignalSpy added(&mine, &Signals::WindowAdded);
    QSignalSpy changed(&mine, &Signals::WindowsChanged);
    QSignalSpy focused(&mine, &Signals::FocusChanged);
    QSignalSpy overheard[] = {QSignalSpy(&theirs, &Signals::WindowAdded), QSignalSpy(&theirs, &Signals::WindowsChanged),
                              QSignalSpy(&theirs, &Signals::FocusChanged),
                              QSignalSpy(&theirs, &Signals::ActivationRequested)};
    // The bus handles a client's messages in order: once it answers, the listener's matches
    // are in place.
    const auto roundTrip = [](const QDBusConnection &bus) {
        const QDBusMessage reply =
            bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                    QStringLiteral("/org/freedesktop/DBus"),
                                                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")),
                     QDBus::Block, 5000);
        return reply.type() == QDBusMessage::ReplyMessage;
    };
    ASSERT_TRUE(roundTrip(listener));

    // A window comes, takes the focus and is hidden.
    const QString id = QStringLiteral("org.example.Overheard");
    TestWindow window(id, QStringLiteral("Overheard"), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !added.isEmpty(); }, kWaitMs)) << "the program heard of no window";
    ASSERT_TRUE(QTest::qWaitFor([&] { return appWith(*workspace, id).has_value(); }, kWaitMs));
    ASSERT_TRUE(shellUser::activateWindow(QStringLiteral("Overheard")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !focused.isEmpty(); }, kWaitMs)) << "the program heard of no focus";
    ASSERT_TRUE(workspace->hide(*appWith(*workspace, id)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !changed.isEmpty(); }, kWaitMs)) << "the program heard of no change";

    // The bus passed each signal to every recipient before it answers the listener again, so
    // whatever the listener was sent has reached it by then.
    ASSERT_TRUE(roundTrip(listener));
    QCoreApplication::sendPostedEvents();
    for (const QSignalSpy &spy : overheard)
        EXPECT_TRUE(spy.isEmpty()) << "another client heard " << spy.signal().constData();
    QDBusConnection::disconnectFromBus(listenerName);
}

TEST_F(GnomeShellExtension, GivesBackWhatItHidWhenTheProgramStaysAway)
{
    const QString id = QStringLiteral("org.example.LeftBehind");
    TestWindow window(id, QStringLiteral("Left behind"), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appWith(*workspace, id).has_value(); }, kWaitMs));
    ASSERT_TRUE(workspace->hide(*appWith(*workspace, id)));
    ASSERT_TRUE(shellSays([&] { return hiddenNow(*workspace, id); }));

    // The program goes: its name leaves the bus. A watcher of another connection looks on.
    workspace.reset();
    QDBusMessage release =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReleaseName"));
    release.setArguments({QString::fromLatin1(platform::shellExtension::kProgramBusName)});
    QDBusConnection::sessionBus().call(release);

    // Back again later as a new program: the window shows once the guard's time has passed.
    QTest::qWait(16000);
    GnomeShellWorkspace::Options options;
    options.installExtension = false;
    workspace = std::make_unique<GnomeShellWorkspace>(options);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->isConnected(); }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !hiddenNow(*workspace, id) && appWith(*workspace, id); }, kWaitMs));
}

TEST_F(GnomeShellExtension, PassesTheThoughtHotKeyHeldAsAShellKeyBinding)
{
    platform::GnomeShellHotKey hotKey;
    ASSERT_TRUE(hotKey.isRegistered());
    QSignalSpy pressed(&hotKey, &platform::HotKey::pressed);
    // Control+Alt+T on the compositor's keyboard, whatever window is in front.
    const QString id = QStringLiteral("org.example.Front");
    TestWindow window(id, QStringLiteral("Front"), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appWith(*workspace, id).has_value(); }, kWaitMs));
    ASSERT_TRUE(shellUser::activateWindow(QStringLiteral("Front")));
    // The extension tells its signals to the program alone, once it has seen the program's
    // name on the bus: the window's focus told is the sign that it has.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto front = workspace->frontmostApplication();
            return front && front->bundleID == id;
        },
        kWaitMs));
    ASSERT_TRUE(shellUser::press({0xffe3, 0xffe9, 0x74}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pressed.isEmpty(); }, kWaitMs));
    EXPECT_EQ(pressed.size(), 1);
}

TEST_F(GnomeShellExtension, KeepsWhatItHidWhenTheProgramComesBackInTime)
{
    const QString id = QStringLiteral("org.example.StaysHidden");
    TestWindow window(id, QStringLiteral("Stays hidden"), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appWith(*workspace, id).has_value(); }, kWaitMs));
    ASSERT_TRUE(workspace->hide(*appWith(*workspace, id)));
    ASSERT_TRUE(shellSays([&] { return hiddenNow(*workspace, id); }));

    // Killed, and brought back by the guard a few seconds later.
    workspace.reset();
    QDBusMessage release =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReleaseName"));
    release.setArguments({QString::fromLatin1(platform::shellExtension::kProgramBusName)});
    QDBusConnection::sessionBus().call(release);
    QTest::qWait(4000);
    GnomeShellWorkspace::Options options;
    options.installExtension = false;
    workspace = std::make_unique<GnomeShellWorkspace>(options);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->isConnected(); }, kWaitMs));
    // Past the time the extension gives a program that stays away: still hidden.
    QTest::qWait(13000);
    EXPECT_TRUE(shellSays([&] { return hiddenNow(*workspace, id); }, 1000));
}

// A copy of the program that starts while an earlier one still holds the program's name on
// the bus (killed a moment ago, its connection not closed yet) is queued for the name: it
// speaks to the extension once that copy is gone, not never.
TEST(GnomeShellTakeOver, QueuedBehindAnEarlierCopyItTakesOverWhenThatCopyGoes)
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        GTEST_SKIP() << "runs only under scripts/with-gnome-shell";
    const QString name = QString::fromLatin1(platform::shellExtension::kProgramBusName);
    QDBusConnection earlier =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("earlier copy"));
    ASSERT_TRUE(earlier.registerService(name));

    GnomeShellWorkspace::Options options;
    options.installExtension = false;
    GnomeShellWorkspace workspace(options);
    // The extension takes orders from the earlier copy alone meanwhile, and this one waits in
    // the bus's queue for the name.
    const auto queued = [&] {
        QDBusMessage m = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListQueuedOwners"));
        m.setArguments({name});
        const QDBusMessage reply = earlier.call(m, QDBus::Block, 5000);
        return reply.arguments().value(0).toStringList().contains(QDBusConnection::sessionBus().baseService());
    };
    ASSERT_TRUE(QTest::qWaitFor(queued, kWaitMs)) << "the program never asked for its name";
    EXPECT_FALSE(workspace.isConnected());

    ASSERT_TRUE(earlier.unregisterService(name));
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspace.isConnected(); }, kWaitMs));
    EXPECT_EQ(workspace.extensionStatus(), platform::shellExtension::Status::ready);
    QDBusConnection::disconnectFromBus(QStringLiteral("earlier copy"));
}

} // namespace
