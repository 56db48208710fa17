// The strip's band on several monitors: kept only where the strip's monitor has the top of
// the whole screen area above it, as a desktop's panel does.
#include "app/panels/panel_stack.h"
#include "core/panel_placement.h"
#include "platform/work_area.h"
#include "platform/x11/x11_band.h"
#include "tests/platform/x11_probe.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

QString xrandr(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("xrandr"), arguments);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// _NET_WM_STRUT_PARTIAL of a window; empty when it has none.
QList<uint32_t> strutOf(Probe &probe, xcb_connection_t *c, xcb_window_t w)
{
    auto *r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, probe.atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 0, 12), nullptr);
    QList<uint32_t> out;
    if (r && xcb_get_property_value_length(r) == 48) {
        const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(r));
        out = QList<uint32_t>(v, v + 12);
    }
    free(r);
    return out;
}

// The X screen as two monitors, one above the other or side by side, for as long as it lives.
class StackedMonitors {
public:
    explicit StackedMonitors(bool sideBySide = false)
    {
        const QString query = xrandr({QStringLiteral("--query")});
        const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("current (\\d+) x (\\d+)")).match(query);
        output_ = QRegularExpression(QStringLiteral("^(\\S+) connected"), QRegularExpression::MultilineOption)
                      .match(query)
                      .captured(1);
        if (!size.hasMatch() || output_.isEmpty())
            return;
        const int width = size.captured(1).toInt();
        const int height = size.captured(2).toInt();
        upperHeight_ = height * 2 / 5;
        // Millimetres for 96 dots per inch, as the whole screen has.
        const auto geometry = [&](int x, int y, int w, int h) {
            return QStringLiteral("%1/%2x%3/%4+%5+%6")
                .arg(w)
                .arg(w * 254 / 960)
                .arg(h)
                .arg(h * 254 / 960)
                .arg(x)
                .arg(y);
        };
        const QString first = sideBySide ? geometry(0, 0, width / 2, height) : geometry(0, 0, width, upperHeight_);
        const QString second = sideBySide ? geometry(width / 2, 0, width - width / 2, height)
                                          : geometry(0, upperHeight_, width, height - upperHeight_);
        xrandr({QStringLiteral("--setmonitor"), QStringLiteral("upper"), first, output_});
        xrandr({QStringLiteral("--setmonitor"), QStringLiteral("lower"), second, QStringLiteral("none")});
        split_ = QTest::qWaitFor([] { return QGuiApplication::screens().size() == 2; }, 5000);
    }
    ~StackedMonitors()
    {
        if (output_.isEmpty())
            return;
        xrandr({QStringLiteral("--delmonitor"), QStringLiteral("upper")});
        xrandr({QStringLiteral("--delmonitor"), QStringLiteral("lower")});
        EXPECT_TRUE(QTest::qWaitFor([] { return QGuiApplication::screens().size() == 1; }, 5000))
            << "the split monitors are still there";
    }
    bool isSplit() const { return split_; }
    int upperHeight() const { return upperHeight_; }

private:
    QString output_;
    int upperHeight_ = 0;
    bool split_ = false;
};

// A desktop panel 30 high at the top of `monitor`, holding its band for as long as it lives.
class TopBand {
public:
    explicit TopBand(const QRect &monitor)
        : panel_(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        panel_.setGeometry(monitor.x() + 200, 0, 240, kHeight);
        panel_.show();
        if (!QTest::qWaitForWindowExposed(&panel_, 5000))
            return;
        panel_.move(monitor.x() + 200, 0);
        platform::reserveTopBand(&panel_);
        held_ = QTest::qWaitFor([&] { return probe_.workArea().top() == kHeight; }, 5000);
        programRoundTrip();
    }
    ~TopBand()
    {
        platform::releaseBand(&panel_);
        panel_.hide();
        EXPECT_TRUE(QTest::qWaitFor([&] { return probe_.workArea().top() == 0; }, 5000))
            << "the work area still leaves out the band";
    }
    // The window manager took the band.
    bool isHeld() const { return held_; }
    static constexpr int kHeight = 30;

private:
    QWidget panel_;
    Probe probe_;
    bool held_ = false;
};

TEST(BandX11, OnlyAMonitorWithNothingAboveItKeepsABand)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-x11";
    StackedMonitors monitors;
    if (!monitors.isSplit())
        GTEST_SKIP() << "the X server gives no RandR monitors";
    Probe probe;
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);

    struct Case {
        const char *name;
        int top;
        bool keepsBand;
    } cases[] = {{"at the top of the upper monitor", 0, true},
                 {"at the top of the lower monitor", monitors.upperHeight(), false}};
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        QWidget strip(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        strip.setGeometry(200, cs.top, 240, 24);
        strip.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip, 5000));
        strip.move(200, cs.top);
        platform::reserveTopBand(&strip);
        programRoundTrip();
        const QList<uint32_t> strut = strutOf(probe, c, xcb_window_t(strip.winId()));
        if (cs.keepsBand) {
            ASSERT_EQ(strut.size(), 12);
            EXPECT_EQ(strut[2], uint32_t(cs.top + 24));
        } else {
            EXPECT_TRUE(strut.isEmpty() || strut[2] == 0) << "reserves " << strut.value(2) << " rows from the top";
        }
    }
    xcb_disconnect(c);
}

// With several monitors the desktop's bands are read each on the monitor it falls on: a
// panel on one monitor takes nothing of the other.
TEST(BandX11, EachMonitorsWorkAreaLeavesOutTheBandsOnIt)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-x11";
    struct Case {
        const char *name;
        bool sideBySide;
    } cases[] = {{"one above the other", false}, {"side by side", true}};
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        StackedMonitors monitors(cs.sideBySide);
        if (!monitors.isSplit())
            GTEST_SKIP() << "the X server gives no RandR monitors";
        QList<QScreen *> screens = QGuiApplication::screens();
        std::sort(screens.begin(), screens.end(), [](QScreen *a, QScreen *b) {
            return a->geometry().y() + a->geometry().x() < b->geometry().y() + b->geometry().x();
        });
        const QRect first = screens[0]->geometry();
        const QRect second = screens[1]->geometry();

        // A panel at the top of the second monitor when side by side, of the first otherwise.
        const QRect holder = cs.sideBySide ? second : first;
        const TopBand band(holder);
        ASSERT_TRUE(band.isHeld()) << "the window manager took no band";

        const QRect held = holder.adjusted(0, TopBand::kHeight, 0, 0);
        EXPECT_EQ(platform::workArea(screens[0]), cs.sideBySide ? first : held);
        EXPECT_EQ(platform::workArea(screens[1]), cs.sideBySide ? held : second);
    }
}

// The floating panels stand within the same work area of each monitor as the main window
// and the dialogs: a band on one monitor takes nothing of the other, and on its own monitor
// it is left out though the toolkit's available geometry there is the whole monitor.
TEST(BandX11, TheFloatingPanelsReadEachMonitorsWorkArea)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-x11";
    StackedMonitors monitors(true);
    if (!monitors.isSplit())
        GTEST_SKIP() << "the X server gives no RandR monitors";
    QList<QScreen *> screens = QGuiApplication::screens();
    std::sort(screens.begin(), screens.end(),
              [](QScreen *a, QScreen *b) { return a->geometry().x() < b->geometry().x(); });
    const QRect holder = screens[1]->geometry();
    const TopBand band(holder);
    ASSERT_TRUE(band.isHeld()) << "the window manager took no band";

    const QRectF primary(QGuiApplication::primaryScreen()->geometry());
    // A stack that keeps clear of no window: the work areas alone.
    const QList<QRectF> areas = PanelStack().usableAreas();
    ASSERT_EQ(areas.size(), 2);
    for (QScreen *screen : screens) {
        const QRectF expected = PanelPlacement::fromScreen(QRectF(platform::workArea(screen)), primary);
        EXPECT_TRUE(areas.contains(expected)) << screen->name().toStdString();
    }
    EXPECT_TRUE(
        areas.contains(PanelPlacement::fromScreen(QRectF(holder.adjusted(0, TopBand::kHeight, 0, 0)), primary)));
    EXPECT_TRUE(areas.contains(PanelPlacement::fromScreen(QRectF(screens[0]->geometry()), primary)));
}

} // namespace
