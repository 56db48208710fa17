// A shield of the program over a blocked window on a headless sway: the program's X window
// through XWayland, put up when the user activates a blocked native window, is full screen
// and gets the keyboard, and keeps it when the user reaches for the blocked window again:
// what is typed reaches the shield, not the window.
#include "platform/backends.h"
#include "platform/wayland/sway_ipc.h"
#include "platform/wayland/wlr_toplevel_workspace.h"
#include "tests/sway/sway_server.h"
#include "tests/wlroots/bound_workspace.h"
#include "tests/wlroots/managed_shield.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

namespace {

using platform::RunningApp;
using platform::WlrToplevelWorkspace;
using swaytest::SwayServer;
using testsupport::StandInShield;
using wltest::appOf;

constexpr int kWaitMs = 10000;
const QString kBlocked = QStringLiteral("org.example.Blocked");

class ShieldSway : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sway.start()) << qPrintable(sway.problem());
        display = sway.xDisplay();
        ASSERT_FALSE(display.isEmpty()) << "sway runs no XWayland";
    }

    std::unique_ptr<WlrToplevelWorkspace> connect()
    {
        WlrToplevelWorkspace::Options options;
        options.display = sway.waylandDisplay().toLocal8Bit();
        options.swaySocket = sway.swaySocket();
        options.shieldTitle = QLatin1String(platform::shieldTitle);
        return wltest::boundWorkspace(options);
    }
    // A native Wayland window of the blocked application.
    bool startBlocked()
    {
        app = sway.startWindow(kBlocked, QStringLiteral("Blocked"));
        return app != nullptr;
    }

    SwayServer sway{true};
    QString display;
    wltest::TestWindow app;
};

// Whether the window with this title has sway's keyboard focus.
bool focusedIn(const QJsonObject &node, const QString &title)
{
    if (node.value(QLatin1String("name")).toString() == title && node.value(QLatin1String("focused")).toBool())
        return true;
    for (const char *list : {"nodes", "floating_nodes"})
        for (const QJsonValue &child : node.value(QLatin1String(list)).toArray())
            if (focusedIn(child.toObject(), title))
                return true;
    return false;
}

// Whether sway shows the window with this title full screen.
bool fullScreenIn(const QJsonObject &node, const QString &title)
{
    if (node.value(QLatin1String("name")).toString() == title
        && node.value(QLatin1String("fullscreen_mode")).toInt() == 1)
        return true;
    for (const char *list : {"nodes", "floating_nodes"})
        for (const QJsonValue &child : node.value(QLatin1String(list)).toArray())
            if (fullScreenIn(child.toObject(), title))
                return true;
    return false;
}

TEST_F(ShieldSway, HoldsTheKeyboardFullScreenWhateverTheUserReachesFor)
{
    auto workspace = connect();
    ASSERT_TRUE(workspace && workspace->isBound());
    ASSERT_TRUE(startBlocked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(*workspace, kBlocked).has_value(); }, kWaitMs));
    ASSERT_TRUE(workspace->hide(*appOf(*workspace, kBlocked)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(*workspace, kBlocked)->isHidden; }, kWaitMs));

    // The user brings the blocked window forward: the shield goes up.
    std::unique_ptr<StandInShield> shield;
    QObject::connect(workspace.get(), &platform::Workspace::applicationActivated, [&](const RunningApp &a) {
        if (a.bundleID == kBlocked && !shield)
            shield = wltest::managedShield(display);
    });
    sway.ask({QStringLiteral("[app_id=\"%1\"] focus").arg(kBlocked)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shield != nullptr; }, kWaitMs)) << "no activation was told";
    ASSERT_TRUE(shield->ok());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shield->grabKeyboard(); }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return fullScreenIn(
                QJsonDocument::fromJson(sway.ask({QStringLiteral("-t"), QStringLiteral("get_tree")})).object(),
                QLatin1String(platform::shieldTitle));
        },
        kWaitMs))
        << "the shield is not full screen: "
        << sway.ask({QStringLiteral("-t"), QStringLiteral("get_tree")}).toStdString();

    // What the user does while the shield shows; each time, what is typed next reaches the
    // shield and nothing reaches the blocked window.
    const QList<QPair<const char *, QString>> reaches = {
        {"the shield just went up", {}},
        {"the user brings the blocked window forward again", QStringLiteral("[app_id=\"%1\"] focus").arg(kBlocked)},
        {"the user goes to another workspace", QStringLiteral("workspace 2")},
    };
    for (const auto &[what, command] : reaches) {
        SCOPED_TRACE(what);
        if (!command.isEmpty())
            sway.ask({command});
        // The compositor gives the shield the keyboard; only then does the user type.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return focusedIn(
                    QJsonDocument::fromJson(sway.ask({QStringLiteral("-t"), QStringLiteral("get_tree")})).object(),
                    QLatin1String(platform::shieldTitle));
            },
            kWaitMs))
            << "the shield does not have the keyboard";
        EXPECT_TRUE(wltest::keysReachShield(sway, *shield)) << "no key reached the shield";
        EXPECT_FALSE(app->readAllStandardOutput().contains("typed")) << "the blocked window got the keys";
    }
}

// For bench/sway_shield.sh, not run by the tests: from the user's activation of a blocked
// window (a command on sway's IPC socket) to a shield over it that holds the keyboard,
// several times.
TEST_F(ShieldSway, DISABLED_TimesActivationToShieldWithKeyboard)
{
    auto workspace = connect();
    ASSERT_TRUE(workspace && workspace->isBound());
    ASSERT_TRUE(startBlocked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(*workspace, kBlocked).has_value(); }, kWaitMs));
    std::unique_ptr<StandInShield> shield;
    // Only the reach timed puts a shield up, not the compositor's own moves between rounds.
    bool armed = false;
    QObject::connect(workspace.get(), &platform::Workspace::applicationActivated, [&](const RunningApp &a) {
        if (a.bundleID == kBlocked && armed && !shield) {
            armed = false;
            shield = wltest::managedShield(display);
            shield->grabKeyboard();
        }
    });
    platform::SwayIpc user(sway.swaySocket());
    const QByteArray reach = QStringLiteral("[app_id=\"%1\"] focus").arg(kBlocked).toUtf8();
    QList<double> times;
    for (int round = 0; round < 10; ++round) {
        shield.reset();
        ASSERT_TRUE(workspace->hide(*appOf(*workspace, kBlocked)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return appOf(*workspace, kBlocked)->isHidden; }, kWaitMs));
        QTest::qWait(300);
        QElapsedTimer clock;
        clock.start();
        armed = true;
        user.send(platform::swayIpc::runCommand, reach, [](std::optional<QJsonDocument>) {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return shield && shield->inputFocus() == shield->window; }, kWaitMs));
        times.append(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("sway shield: activation to shield with keyboard, median %.1f ms, best %.1f ms, worst %.1f ms "
                "(%lld rounds)\n",
                times[times.size() / 2], times.first(), times.last(), qlonglong(times.size()));
}

} // namespace
