// A shield of the program over a blocked native window on a headless KWin: the program's
// shield is an XWayland window of its own, and KWin gives the keyboard only to the window it
// holds active. The program's script keeps the shield full screen, above the others and
// active, so that what the user types reaches the shield, not the blocked window.
#include "platform/backends.h"
#include "platform/wayland/kwin_script_workspace.h"
#include "tests/kwin/kwin_server.h"
#include "tests/support/stand_in_shield.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <memory>
#include <xcb/xcb.h>

namespace {

using platform::KWinScriptWorkspace;
using platform::RunningApp;
using testsupport::StandInShield;

constexpr int kShieldWaitMs = 20000;
const QString kBlocked = QStringLiteral("org.example.Blocked");

// A window of this process on KWin's X server made the way the program makes its shields on
// KWin (a window KWin manages, with the shields' role and this process's id), smaller than
// the screen at first.
StandInShield::Made kwinShield(const QString &display)
{
    StandInShield::Made made;
    made.display = display;
    made.frame = QRect(0, 0, 640, 360);
    made.role = platform::shieldTitle;
    made.pid = uint32_t(QCoreApplication::applicationPid());
    return made;
}

class KWinShield : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kwin.start(true)) << qPrintable(kwin.problem()); }
    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.write("quit\n");
            app.waitForFinished(5000);
        }
        workspace.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("kwin-shield-program"));
    }

    bool connect()
    {
        KWinScriptWorkspace::Options options;
        options.bus = kwin.connect(QStringLiteral("kwin-shield-program"));
        options.scriptDirectory = dir.path();
        options.applicationDirs = {QStringLiteral("/nonexistent")};
        workspace = KWinScriptWorkspace::create(options);
        if (!workspace)
            return false;
        workspace->setSessionRunning(true);
        return QTest::qWaitFor([&] { return workspace->isConnected(); }, kShieldWaitMs);
    }
    std::optional<RunningApp> blocked() const
    {
        const QList<RunningApp> apps = workspace->runningApplications(kBlocked);
        return apps.isEmpty() ? std::nullopt : std::optional(apps.first());
    }
    bool blockedInFront() const
    {
        const std::optional<RunningApp> front = workspace->frontmostApplication();
        return front && front->bundleID == kBlocked;
    }
    // Keys typed one at a time, each given time to arrive, until the shield has counted more
    // than `before` or the ceiling is reached: the first keys after the keyboard moves to the
    // X server may be lost on the way (it takes up the keyboard's map first).
    bool typedKeysReach(StandInShield &shield, int before)
    {
        const int letters[] = {KEY_A, KEY_S, KEY_D, KEY_F, KEY_G, KEY_H, KEY_J, KEY_K};
        for (int round = 0; round < 40; ++round) {
            if (!kwin.type({letters[round % 8]}))
                return false;
            if (QTest::qWaitFor(
                    [&] {
                        shield.drain();
                        return shield.keys > before;
                    },
                    500))
                return true;
        }
        return false;
    }
    bool appGotKeys()
    {
        typed += app.readAllStandardOutput();
        return typed.contains("typed");
    }
    // Once the shield has the keyboard: three keys typed, all reach it and none the window.
    void keysGoToTheShieldOnly(StandInShield &shield)
    {
        ASSERT_TRUE(typedKeysReach(shield, shield.keys)) << "no key reached the shield";
        // What was typed before the shield had the keyboard does not count.
        (void)appGotKeys();
        typed.clear();
        const int before = shield.keys;
        ASSERT_TRUE(kwin.type({KEY_Z, KEY_X, KEY_C}));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                shield.drain();
                return shield.keys >= before + 3;
            },
            kShieldWaitMs))
            << "keys went elsewhere";
        EXPECT_FALSE(appGotKeys()) << "the blocked window got the keys under the shield";
    }

    kwintest::KWinServer kwin;
    QTemporaryDir dir;
    std::unique_ptr<KWinScriptWorkspace> workspace;
    QProcess app;
    QByteArray typed;
};

TEST_F(KWinShield, HoldsTheKeyboardFullScreenAboveABlockedNativeWindow)
{
    ASSERT_TRUE(connect()) << "the script never reported\n" << qPrintable(kwin.output());
    QProcessEnvironment env = kwin.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(SORVANEL_TEST_BIN_DIR "/wayland_test_window"), {kBlocked, QStringLiteral("Blocked")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return blocked().has_value(); }, kShieldWaitMs));
    ASSERT_TRUE(workspace->activate(*blocked()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return blockedInFront(); }, kShieldWaitMs));
    // Typed into the blocked window before any shield: the typing itself works.
    ASSERT_TRUE(kwin.type({KEY_Q}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return appGotKeys(); }, kShieldWaitMs)) << "KWin's keyboard reached no window";
    typed.clear();

    StandInShield shield(kwinShield(kwin.x11Display()));
    ASSERT_TRUE(shield.ok()) << "no connection to KWin's X server";
    ASSERT_TRUE(QTest::qWaitFor([&] { return shield.grabKeyboard(); }, kShieldWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shield.frame() == QRect(0, 0, 1280, 720); }, kShieldWaitMs))
        << "the shield was not made full screen; it is at "
        << qPrintable(QStringLiteral("%1,%2 %3x%4")
                          .arg(shield.frame().x())
                          .arg(shield.frame().y())
                          .arg(shield.frame().width())
                          .arg(shield.frame().height()));
    keysGoToTheShieldOnly(shield);
    // The shield is the program's own: it is not told as an application in front.
    EXPECT_TRUE(blockedInFront());

    // Something brings the blocked window forward while the shield is up: the keyboard
    // comes back to the shield (what is typed in the moment between may reach the window).
    shield.drain();
    const int left = shield.focusOuts;
    ASSERT_TRUE(workspace->activate(*blocked()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shield.drain();
            return shield.focusOuts > left;
        },
        kShieldWaitMs))
        << "the blocked window never came forward";
    keysGoToTheShieldOnly(shield);
}

} // namespace

namespace {

// For bench/kwin_shield.sh, not run by the tests: from the user's activation of a blocked
// window to a shield over it that holds KWin's keyboard, several times.
TEST_F(KWinShield, DISABLED_TimesActivationToShieldWithKeyboard)
{
    ASSERT_TRUE(connect());
    QProcessEnvironment env = kwin.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(SORVANEL_TEST_BIN_DIR "/wayland_test_window"), {kBlocked, QStringLiteral("Blocked")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return blocked().has_value(); }, kShieldWaitMs));

    std::unique_ptr<StandInShield> shield;
    QObject::connect(workspace.get(), &platform::Workspace::applicationActivated, [&](const RunningApp &a) {
        if (a.bundleID == kBlocked && !shield) {
            shield = std::make_unique<StandInShield>(kwinShield(kwin.x11Display()));
            shield->grabKeyboard();
        }
    });
    QList<double> times;
    for (int round = 0; round < 10; ++round) {
        shield.reset();
        ASSERT_TRUE(workspace->hide(*blocked()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return blocked()->isHidden && !blockedInFront(); }, kShieldWaitMs));
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(workspace->activate(*blocked()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shield && shield->inputFocus() == shield->window; }, kShieldWaitMs));
        times.append(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("kwin shield: activation to shield with keyboard, median %.1f ms, best %.1f ms, worst %.1f ms "
                "(%lld rounds)\n",
                times[times.size() / 2], times.first(), times.last(), qlonglong(times.size()));
}

} // namespace
