// The status item under a real window manager: the strip on every desktop, and the move to
// a tray that comes after the program and back to the strip when the tray goes.
#include "platform/desktop/status_item.h"
#include "tests/platform/x11_probe.h"

#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

namespace {

// The test tray (tests/helpers/x11_tray_host.cpp): ready once it holds the selection.
class TrayHost {
public:
    TrayHost()
    {
        process_.setProgram(QStringLiteral(SORVANEL_TEST_BIN_DIR "/x11_tray_host"));
        process_.start();
        ready_ =
            QTest::qWaitFor([&] { return process_.canReadLine(); }, 10000) && process_.readLine().startsWith("ready ");
    }
    ~TrayHost() { stop(); }

    bool isReady() const { return ready_; }
    // Waits for an icon's request to dock, taken in.
    bool waitForDock()
    {
        return QTest::qWaitFor(
            [&] {
                while (process_.canReadLine())
                    if (process_.readLine().startsWith("docked "))
                        return true;
                return false;
            },
            10000);
    }
    void stop()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

private:
    QProcess process_;
    bool ready_ = false;
};

QIcon plainIcon()
{
    QPixmap p(22, 22);
    p.fill(Qt::darkCyan);
    return QIcon(p);
}

// A window's 32-bit property, read on a connection of the test's own.
QList<uint32_t> propertyOf(Probe &probe, xcb_window_t w, const char *name, xcb_atom_t type)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    auto *r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, probe.atom(name), type, 0, 32), nullptr);
    QList<uint32_t> values;
    if (r && r->format == 32) {
        const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(r));
        values = QList<uint32_t>(v, v + xcb_get_property_value_length(r) / 4);
    }
    free(r);
    xcb_disconnect(c);
    return values;
}

uint8_t mapStateOf(xcb_window_t w)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    auto *r = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const uint8_t state = r ? r->map_state : uint8_t(XCB_MAP_STATE_UNMAPPED);
    free(r);
    xcb_disconnect(c);
    return state;
}

// Asks the window manager for another virtual desktop, as a pager does.
void switchToDesktop(uint32_t desktop)
{
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("set_desktop"), QString::number(desktop)});
}

uint32_t currentDesktop(Probe &probe, xcb_window_t root)
{
    return propertyOf(probe, root, "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL).value(0, 0);
}

xcb_window_t rootWindow()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_disconnect(c);
    return root;
}

} // namespace

// The strip is on every desktop, as the desktop's own panels are: a switch of desktop
// leaves it in sight.
TEST(StatusItemX11, TheStripStaysInSightOnEveryDesktop)
{
    Probe probe;
    const xcb_window_t root = rootWindow();
    if (propertyOf(probe, root, "_NET_NUMBER_OF_DESKTOPS", XCB_ATOM_CARDINAL).value(0, 1) < 2)
        GTEST_SKIP() << "the window manager keeps one desktop";
    QMenu menu;
    platform::StatusItem item(&menu, plainIcon(), plainIcon(), platform::StatusItem::Kind::strip);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(item.strip(), 5000));
    const auto strip = xcb_window_t(item.strip()->winId());
    ASSERT_TRUE(probe.windowManagerRoundTrip());
    EXPECT_EQ(propertyOf(probe, strip, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL), QList<uint32_t>{0xFFFFFFFF});

    const uint32_t before = currentDesktop(probe, root);
    const uint32_t other = before == 0 ? 1 : 0;
    switchToDesktop(other);
    ASSERT_TRUE(QTest::qWaitFor([&] { return currentDesktop(probe, root) == other; }, 5000));
    ASSERT_TRUE(probe.windowManagerRoundTrip());
    EXPECT_EQ(mapStateOf(strip), XCB_MAP_STATE_VIEWABLE) << "the strip went with the desktop it was shown on";
    switchToDesktop(before);
    ASSERT_TRUE(QTest::qWaitFor([&] { return currentDesktop(probe, root) == before; }, 5000));
}

// A program started before the desktop's panel keeps to the strip only until a tray comes:
// then its icon docks in the tray and the strip goes; when the tray goes, the strip is back.
TEST(StatusItemX11, MovesToATrayThatComesLaterAndBackToTheStripWhenItGoes)
{
    QMenu menu;
    platform::StatusItem item(&menu, plainIcon(), plainIcon());
    item.setAccessibleName(QStringLiteral("Quenlow"));
    item.setTitle(QStringLiteral(" 24:59"));
    ASSERT_FALSE(item.usesTray()) << "a tray was there before the test's";
    ASSERT_NE(item.strip(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(item.strip(), 5000));
    // Whoever keeps clear of the strip hears of each move.
    QSignalSpy moved(&item, &platform::StatusItem::placeChanged);

    auto tray = std::make_unique<TrayHost>();
    ASSERT_TRUE(tray->isReady());
    EXPECT_TRUE(tray->waitForDock()) << "no icon asked the tray to dock";
    EXPECT_TRUE(QTest::qWaitFor([&] { return item.usesTray() && !item.strip(); }, 5000));
    EXPECT_EQ(item.toolTip(), QStringLiteral("Quenlow 24:59"));
    EXPECT_EQ(moved.size(), 1);

    tray.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !item.usesTray() && item.strip(); }, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(item.strip(), 5000));
    // The new strip shows what the item shows.
    const auto title = item.strip()->findChildren<QLabel *>();
    EXPECT_TRUE(
        std::any_of(title.begin(), title.end(), [](QLabel *l) { return l->text() == QStringLiteral(" 24:59"); }));
    EXPECT_EQ(item.strip()->accessibleName(), QStringLiteral("Quenlow"));
    EXPECT_EQ(moved.size(), 2);
}

// A tray that is there before the program takes the icon from the start: no strip shows.
TEST(StatusItemX11, ATrayThereBeforeTheProgramTakesTheIconFromTheStart)
{
    TrayHost tray;
    ASSERT_TRUE(tray.isReady());
    QMenu menu;
    platform::StatusItem item(&menu, plainIcon(), plainIcon());
    EXPECT_TRUE(item.usesTray());
    EXPECT_EQ(item.strip(), nullptr);
    EXPECT_TRUE(tray.waitForDock()) << "no icon asked the tray to dock";
}
