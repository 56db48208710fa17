// A shield of the program over a blocked window on a headless GNOME Shell: the program's
// override-redirect window through XWayland, put up when the user activates a blocked
// window, gets the keyboard from the shell, and what is typed reaches it, not the window.
#include "platform/wayland/gnome_shell_workspace.h"
#include "tests/gnome/shell_user.h"
#include "tests/support/stand_in_shield.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

namespace {

using platform::GnomeShellWorkspace;
using platform::RunningApp;
using testsupport::StandInShield;

constexpr int kWaitMs = 10000;

// A full-screen window of this process on XWayland past the window manager, holding the
// keyboard the way the program's shields do on GNOME.
std::unique_ptr<StandInShield> makeShield()
{
    StandInShield::Made made;
    made.overrideRedirect = true;
    return std::make_unique<StandInShield>(made);
}

TEST(GnomeShellShield, TakesTheKeyboardAboveAnActivatedBlockedWindow)
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "runs only under scripts/with-gnome-shell";
    GnomeShellWorkspace::Options options;
    options.installExtension = false;
    GnomeShellWorkspace workspace(options);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace.isConnected(); }, kWaitMs));

    const QString id = QStringLiteral("org.example.Blocked");
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(SORVANEL_TEST_BIN_DIR "/wayland_test_window"), {id, QStringLiteral("Blocked")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace.runningApplications(id).isEmpty(); }, kWaitMs));
    ASSERT_TRUE(workspace.hide(workspace.runningApplications(id).first()));
    QTest::qWait(1500);

    // The user brings the blocked window forward from a task list: the shield goes up.
    std::unique_ptr<StandInShield> shield;
    QObject::connect(&workspace, &platform::Workspace::applicationActivated, [&](const RunningApp &a) {
        if (a.bundleID == id && !shield)
            shield = makeShield();
    });
    ASSERT_TRUE(shellUser::activateWindow(QStringLiteral("Blocked")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shield != nullptr; }, kWaitMs)) << "no activation was told";
    ASSERT_TRUE(QTest::qWaitFor([&] { return shield->grabKeyboard(); }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shield->inputFocus() == shield->window; }, kWaitMs))
        << "the shell did not give the shield the keyboard";

    // Keys of the compositor's own keyboard, as the user types them. Some of the first ones
    // after the keyboard moves to XWayland are lost on the way there (XWayland takes up the
    // keyboard's map): what counts is that keys arrive at the shield and none at the window.
    for (const QChar c : QStringLiteral("abcdef")) {
        ASSERT_TRUE(shellUser::type(QString(c)));
        QTest::qWait(50);
    }
    // Events read while waiting for a reply sit in the connection's queue: looked at here too.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            shield->drain();
            return shield->keys >= 1;
        },
        kWaitMs))
        << "no key reached the shield";
    app.write("quit\n");
    app.waitForFinished(3000);
    EXPECT_FALSE(app.readAllStandardOutput().contains("typed")) << "the blocked window got the keys";
}

} // namespace

namespace {

// For bench/gnome_shield.sh, not run by the tests: from the user's activation of a blocked
// window to a shield mapped over it that holds the shell's keyboard focus, several times.
TEST(GnomeShellShield, DISABLED_TimesActivationToShieldWithKeyboard)
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "runs only under scripts/with-gnome-shell";
    GnomeShellWorkspace::Options options;
    options.installExtension = false;
    GnomeShellWorkspace workspace(options);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace.isConnected(); }, kWaitMs));
    const QString id = QStringLiteral("org.example.Blocked");
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(SORVANEL_TEST_BIN_DIR "/wayland_test_window"), {id, QStringLiteral("Blocked")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace.runningApplications(id).isEmpty(); }, kWaitMs));

    std::unique_ptr<StandInShield> shield;
    QObject::connect(&workspace, &platform::Workspace::applicationActivated, [&](const RunningApp &a) {
        if (a.bundleID == id && !shield) {
            shield = makeShield();
            shield->grabKeyboard();
        }
    });
    QList<double> times;
    for (int round = 0; round < 10; ++round) {
        shield.reset();
        ASSERT_TRUE(workspace.hide(workspace.runningApplications(id).first()));
        QTest::qWait(700);
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(shellUser::activateWindow(QStringLiteral("Blocked")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shield && shield->inputFocus() == shield->window; }, kWaitMs));
        times.append(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("gnome shield: activation to shield with keyboard, median %.1f ms, best %.1f ms, worst %.1f ms "
                "(%lld rounds)\n",
                times[times.size() / 2], times.first(), times.last(), qlonglong(times.size()));
    app.write("quit\n");
    app.waitForFinished(3000);
}

} // namespace
