// A shield of the program over a blocked window on a headless sway: the program's X window
// through XWayland, put up when the user activates a blocked native window, is full screen
// and gets the keyboard, and keeps it when the user reaches for the blocked window again:
// what is typed reaches the shield, not the window.
#include "platform/backends.h"
#include "platform/wayland/sway_ipc.h"
#include "platform/wayland/wlr_toplevel_workspace.h"
#include "tests/sway/sway_server.h"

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

constexpr int kWaitMs = 10000;
const QString kBlocked = QStringLiteral("org.example.Blocked");

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    auto *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// A window of this process on XWayland made as the program makes its shields there (one the
// compositor manages, of the program's class and a shield's title), holding the
// keyboard the way they do, counting the keys that reach it.
class StandInShield {
public:
    explicit StandInShield(const QString &display)
    {
        c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(c))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        window = xcb_generate_id(c);
        const uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, screen->width_in_pixels,
                          screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        static const char wmClass[] = "sorvanel\0sorvanel";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass,
                            wmClass);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            uint32_t(strlen(platform::shieldTitle)), platform::shieldTitle);
        const xcb_atom_t fullscreen = atom(c, "_NET_WM_STATE_FULLSCREEN");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1,
                            &fullscreen);
        xcb_map_window(c, window);
        xcb_flush(c);
        notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { drain(); });
    }
    ~StandInShield()
    {
        notifier.reset();
        xcb_disconnect(c);
    }
    bool isConnected() const { return !xcb_connection_has_error(c); }

    bool grabKeyboard()
    {
        auto *r = xcb_grab_keyboard_reply(
            c, xcb_grab_keyboard(c, 1, window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
        const bool ok = r && r->status == XCB_GRAB_STATUS_SUCCESS;
        free(r);
        return ok;
    }
    // The window the X server gives the keys to; the compositor sets it.
    xcb_window_t inputFocus()
    {
        auto *r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        const xcb_window_t w = r ? r->focus : 0;
        free(r);
        return w;
    }
    void drain()
    {
        while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7f) == XCB_KEY_PRESS)
                ++keys;
            free(e);
        }
    }

    xcb_connection_t *c = nullptr;
    xcb_window_t window = 0;
    int keys = 0;
    std::unique_ptr<QSocketNotifier> notifier;
};

class ShieldSway : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sway.start()) << qPrintable(sway.problem());
        display = sway.xDisplay();
        ASSERT_FALSE(display.isEmpty()) << "sway runs no XWayland";
    }
    void TearDown() override
    {
        if (app) {
            app->write("quit\n");
            app->waitForFinished(3000);
        }
    }

    std::unique_ptr<WlrToplevelWorkspace> connect()
    {
        WlrToplevelWorkspace::Options options;
        options.display = sway.waylandDisplay().toLocal8Bit();
        options.swaySocket = sway.swaySocket();
        options.applicationDirs = {QStringLiteral("/nonexistent")};
        options.shieldTitle = QLatin1String(platform::shieldTitle);
        auto workspace = WlrToplevelWorkspace::create(options);
        if (workspace)
            (void)QTest::qWaitFor([&] { return workspace->isBound(); }, kWaitMs);
        return workspace;
    }
    // A native Wayland window of the blocked application; the arguments after its title are
    // orders for it.
    bool startBlocked()
    {
        const QString program = sway.copyIn(QStringLiteral(SORVANEL_TEST_BIN_DIR "/wayland_test_window"));
        app.reset(sway.run(program, {kBlocked, QStringLiteral("Blocked")}));
        QProcessEnvironment env = app->processEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        app->setProcessEnvironment(env);
        app->start();
        return QTest::qWaitFor([&] { return app->canReadLine() || app->state() == QProcess::NotRunning; }, 30000)
               && app->readLine().startsWith("shown");
    }
    static std::optional<RunningApp> appOf(const WlrToplevelWorkspace &w, const QString &id)
    {
        const QList<RunningApp> apps = w.runningApplications(id);
        return apps.isEmpty() ? std::nullopt : std::optional(apps.first());
    }

    SwayServer sway{true};
    QString display;
    std::unique_ptr<QProcess> app;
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
            shield = std::make_unique<StandInShield>(display);
    });
    sway.ask({QStringLiteral("[app_id=\"%1\"] focus").arg(kBlocked)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shield != nullptr; }, kWaitMs)) << "no activation was told";
    ASSERT_TRUE(shield->isConnected());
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
        shield->drain();
        const int before = shield->keys;
        // Keys of the compositor's seat, as the user types them, until the shield hears one.
        const bool heard = QTest::qWaitFor(
            [&] {
                EXPECT_TRUE(sway.type(QStringLiteral("a")));
                QTest::qWait(50);
                shield->drain();
                return shield->keys > before;
            },
            kWaitMs);
        EXPECT_TRUE(heard) << "no key reached the shield";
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
            shield = std::make_unique<StandInShield>(display);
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
