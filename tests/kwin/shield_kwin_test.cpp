// A shield of the program over a blocked native window on a headless KWin: the program's
// shield is an XWayland window of its own, and KWin gives the keyboard only to the window it
// holds active. The program's script keeps the shield full screen, above the others and
// active, so that what the user types reaches the shield, not the blocked window.
#include "platform/wayland/kwin_script_workspace.h"
#include "tests/kwin/kwin_server.h"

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

constexpr int kShieldWaitMs = 20000;
const QString kBlocked = QStringLiteral("org.example.Blocked");

// A window of this process on KWin's X server made the way the program makes its shields on
// KWin (a window KWin manages, with the shields' role and this process's id), smaller than
// the screen at first; it holds the keyboard and counts the keys that reach it.
class KWinStandInShield {
public:
    explicit KWinStandInShield(const QString &display)
    {
        c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(c))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        root = screen->root;
        window = xcb_generate_id(c);
        const uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, 0, 0, 640, 360, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const char role[] = "sorvanel-shield";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("WM_WINDOW_ROLE"), XCB_ATOM_STRING, 8,
                            std::strlen(role), role);
        const uint32_t pid = uint32_t(QCoreApplication::applicationPid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_map_window(c, window);
        xcb_flush(c);
        notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { drain(); });
    }
    ~KWinStandInShield()
    {
        notifier.reset();
        xcb_disconnect(c);
    }

    bool ok() const { return window != 0; }
    // The window the X server gives the keys to; only the compositor sets it.
    xcb_window_t inputFocus()
    {
        auto *r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        const xcb_window_t w = r ? r->focus : 0;
        free(r);
        return w;
    }
    bool grabKeyboard()
    {
        auto *r = xcb_grab_keyboard_reply(
            c, xcb_grab_keyboard(c, 1, window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
        const bool grabbed = r && r->status == XCB_GRAB_STATUS_SUCCESS;
        free(r);
        return grabbed;
    }
    // Where the window is on the screen and how large.
    QRect frame()
    {
        auto *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        auto *t = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
        const QRect r = g && t ? QRect(t->dst_x, t->dst_y, g->width, g->height) : QRect();
        free(g);
        free(t);
        return r;
    }
    void drain()
    {
        while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7f) == XCB_KEY_PRESS)
                ++keys;
            else if ((e->response_type & 0x7f) == XCB_FOCUS_OUT)
                ++focusOuts;
            free(e);
        }
    }

    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0, window = 0;
    int keys = 0;
    int focusOuts = 0;
    std::unique_ptr<QSocketNotifier> notifier;

private:
    xcb_atom_t atom(const char *name)
    {
        auto *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    }
};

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
    bool typedKeysReach(KWinStandInShield &shield, int before)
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
    void keysGoToTheShieldOnly(KWinStandInShield &shield)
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

    KWinStandInShield shield(kwin.x11Display());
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

    std::unique_ptr<KWinStandInShield> shield;
    QObject::connect(workspace.get(), &platform::Workspace::applicationActivated, [&](const RunningApp &a) {
        if (a.bundleID == kBlocked && !shield) {
            shield = std::make_unique<KWinStandInShield>(kwin.x11Display());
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
