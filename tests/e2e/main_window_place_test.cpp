// The main window under a real window manager: it opens inside the work area, whatever
// panels leave of the screen, and it comes back where it was each time it returns.
#include "app/ui/app_strings.h"
#include "core/active_session.h"
#include "core/allowed_app.h"
#include "core/app_settings.h"
#include "core/data_files.h"
#include "core/json_store.h"
#include "core/profile.h"
#include "core/segment.h"
#include "core/system_clock.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/program_fixture.h"
#include "tests/platform/x11_probe.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <array>
#include <gtest/gtest.h>
#include <iostream>
#include <xcb/xcb.h>

namespace {

using namespace e2e;

// A connection of the test's own for what the window manager did.
class Desk {
public:
    Desk() : c_(xcb_connect(nullptr, nullptr)) { root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }
    ~Desk()
    {
        for (xcb_window_t w : panels_)
            xcb_destroy_window(c_, w);
        xcb_flush(c_);
        xcb_disconnect(c_);
    }

    xcb_atom_t atom(const char *name)
    {
        auto *r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    }

    QRect rootSize()
    {
        auto *g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, root_), nullptr);
        const QRect out = g ? QRect(0, 0, g->width, g->height) : QRect();
        free(g);
        return out;
    }

    // A desktop panel of another program, keeping a band at the top and one at the bottom.
    void addPanel(int top, int bottom)
    {
        const xcb_window_t w = xcb_generate_id(c_);
        const QRect screen = rootSize();
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, 0, screen.height() - std::max(bottom, 1),
                          uint16_t(screen.width()), uint16_t(std::max(bottom, 1)), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
        const std::array<uint32_t, 12> strut{0,
                                             0,
                                             uint32_t(top),
                                             uint32_t(bottom),
                                             0,
                                             0,
                                             0,
                                             0,
                                             0,
                                             uint32_t(screen.width() - 1),
                                             0,
                                             uint32_t(screen.width() - 1)};
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12,
                            strut.data());
        xcb_map_window(c_, w);
        xcb_flush(c_);
        panels_.push_back(w);
    }

    // A panel of another program along the top of a part of the screen only (one monitor's).
    void addTopPanel(int x, int width, int height)
    {
        const xcb_window_t w = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, int16_t(x), 0, uint16_t(width), uint16_t(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
        const std::array<uint32_t, 12> strut{0, 0,           uint32_t(height),        0, 0, 0, 0,
                                             0, uint32_t(x), uint32_t(x + width - 1), 0, 0};
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12,
                            strut.data());
        xcb_map_window(c_, w);
        xcb_flush(c_);
        panels_.push_back(w);
    }

    bool isMaximised(xcb_window_t w)
    {
        const xcb_atom_t vertical = atom("_NET_WM_STATE_MAXIMIZED_VERT");
        bool found = false;
        if (auto *r = xcb_get_property_reply(
                c_, xcb_get_property(c_, 0, w, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 32), nullptr)) {
            const auto *v = static_cast<const xcb_atom_t *>(xcb_get_property_value(r));
            for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
                found = found || v[i] == vertical;
            free(r);
        }
        return found;
    }

    // Asks the window manager to maximise the window, as its title bar's button does.
    void maximise(xcb_window_t w) { askMaximised(w, true); }
    void unmaximise(xcb_window_t w) { askMaximised(w, false); }

    void askMaximised(xcb_window_t w, bool on)
    {
        xcb_client_message_event_t ask{};
        ask.response_type = XCB_CLIENT_MESSAGE;
        ask.format = 32;
        ask.window = w;
        ask.type = atom("_NET_WM_STATE");
        ask.data.data32[0] = on ? 1 : 0; // add or remove
        ask.data.data32[1] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
        ask.data.data32[2] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        ask.data.data32[3] = 2; // from a pager or the user
        xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&ask));
        xcb_flush(c_);
    }

    // Moves and sizes a client window as a hand on its frame does, through the window manager.
    void moveResize(xcb_window_t w, const QRect &content)
    {
        xcb_client_message_event_t ask{};
        ask.response_type = XCB_CLIENT_MESSAGE;
        ask.format = 32;
        ask.window = w;
        ask.type = atom("_NET_MOVERESIZE_WINDOW");
        // Static gravity: the coordinates are the client's own; x, y, width and height given; from the user.
        ask.data.data32[0] = 10 | (1 << 8) | (1 << 9) | (1 << 10) | (1 << 11) | (2 << 12);
        ask.data.data32[1] = uint32_t(content.x());
        ask.data.data32[2] = uint32_t(content.y());
        ask.data.data32[3] = uint32_t(content.width());
        ask.data.data32[4] = uint32_t(content.height());
        xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&ask));
        xcb_flush(c_);
    }

private:
    xcb_connection_t *c_;
    xcb_window_t root_ = 0;
    std::vector<xcb_window_t> panels_;
};

std::string str(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

class MainWindowPlace : public ProgramFixture {
protected:
    Desk desk;
    Probe probe;

    void SetUp() override
    {
        ProgramFixture::SetUp();
        QDir().mkpath(dataDir);
        AppSettings settings;
        settings.language = AppLanguage::english;
        ASSERT_TRUE(JSONStore(dataDir).save(settings, dataFile::settings()));
    }

    const AppStrings &strings() const { return AppStrings::forLanguage(AppLanguage::english); }

    // The main window's client window now; it changes when the native window is made again.
    xcb_window_t mainWindow(int ms = 15000) const
    {
        const auto node = waitFor(named(QStringLiteral("mainWindow")), ms);
        return node ? xcb_window_t(node->window) : 0;
    }

    // Waits until the frame of the main window stands still where `wanted` says.
    bool frameSettles(const std::function<bool(const QRect &)> &wanted, int ms = 8000)
    {
        return eventually(
            [&] {
                const xcb_window_t w = mainWindow(1000);
                return w && wanted(probe.frameOf(w));
            },
            ms);
    }
};

// A laptop's work area, lower than the window would like, between panels at the top and the
// bottom: the window opens as high as the area holds, centred, its title bar and its bottom
// edge inside; the program's own strip, which comes later, takes its band too.
TEST_F(MainWindowPlace, OpensInsideAWorkAreaLowerThanTheWindow)
{
    const QRect screen = desk.rootSize();
    // What is left is 600 px lower than the screen: lower than 820 and a menu bar.
    const int top = 30, bottom = screen.height() - 30 - 620;
    desk.addPanel(top, bottom);
    ASSERT_TRUE(eventually([&] { return probe.workArea().height() == 620; }, 5000)) << str(probe.workArea());
    launch();
    ASSERT_TRUE(mainWindow()) << context();
    ASSERT_TRUE(waitFor(text(strings().startSession))) << context();
    // The strip is up and its band left out of the work area.
    ASSERT_TRUE(waitFor(named(QStringLiteral("statusStrip")))) << context();
    const auto bandLeft = [&] { return probe.workArea().top() > top; };
    EXPECT_TRUE(eventually(bandLeft, 5000)) << str(probe.workArea());
    const bool inside = frameSettles([&](const QRect &frame) { return probe.workArea().contains(frame); });
    const QRect area = probe.workArea();
    const QRect frame = probe.frameOf(mainWindow());
    EXPECT_TRUE(inside) << "frame " << str(frame) << " work area " << str(area);
    EXPECT_EQ(frame.top(), area.top()) << str(frame);
    EXPECT_EQ(frame.bottom(), area.bottom()) << str(frame);
    EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1) << str(frame);
    // The page is as wide as asked; no part of the strip lies over the window.
    const auto client = find(named(QStringLiteral("mainWindow")));
    ASSERT_TRUE(client);
    EXPECT_EQ(client->rect.width(), 980);
    const auto strip = find(named(QStringLiteral("statusStrip")));
    ASSERT_TRUE(strip);
    EXPECT_FALSE(strip->rect.intersects(frame)) << str(strip->rect);
    screenshot(QStringLiteral("main-window-low-work-area"));
}

QString xrandr(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("xrandr"), arguments);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Two monitors side by side with a panel along the top of the left one only: the main window,
// the strip and the app picker stand inside that monitor's work area, none on the panel.
TEST_F(MainWindowPlace, OnTwoMonitorsWithAPanelEverythingStandsInsideTheWorkArea)
{
    const QRect screen = desk.rootSize();
    const QString output = QRegularExpression(QStringLiteral("^(\\S+) connected"), QRegularExpression::MultilineOption)
                               .match(xrandr({QStringLiteral("--query")}))
                               .captured(1);
    if (output.isEmpty())
        GTEST_SKIP() << "the X server gives no RandR monitors";
    const int half = screen.width() / 2;
    const auto geometry = [&](int x, int w) {
        return QStringLiteral("%1/%2x%3/%4+%5+0")
            .arg(w)
            .arg(w * 254 / 960)
            .arg(screen.height())
            .arg(screen.height() * 254 / 960)
            .arg(x);
    };
    xrandr({QStringLiteral("--setmonitor"), QStringLiteral("left"), geometry(0, half), output});
    xrandr({QStringLiteral("--setmonitor"), QStringLiteral("right"), geometry(half, screen.width() - half),
            QStringLiteral("none")});
    const struct Unsplit {
        ~Unsplit()
        {
            xrandr({QStringLiteral("--delmonitor"), QStringLiteral("left")});
            xrandr({QStringLiteral("--delmonitor"), QStringLiteral("right")});
        }
    } unsplit;
    desk.addTopPanel(0, half, 40);
    ASSERT_TRUE(eventually([&] { return probe.workArea().top() == 40; }, 5000)) << str(probe.workArea());

    launch();
    ASSERT_TRUE(mainWindow()) << context();
    ASSERT_TRUE(waitFor(text(strings().startSession))) << context();
    ASSERT_TRUE(waitFor(named(QStringLiteral("statusStrip")))) << context();
    // The left monitor below the panel; the program's strip takes its band below the panel.
    const QRect left(0, 40, half, screen.height() - 40);
    QRect frame;
    EXPECT_TRUE(frameSettles([&](const QRect &f) {
        frame = f;
        return left.contains(f);
    })) << "frame "
        << str(frame) << " work area " << str(left);
    const auto strip = find(named(QStringLiteral("statusStrip")));
    ASSERT_TRUE(strip);
    EXPECT_TRUE(left.contains(strip->rect)) << "strip " << str(strip->rect);

    ASSERT_TRUE(click(both(ofClass(QStringLiteral("RailButton")), accessible(strings().tabProfiles)))) << context();
    ASSERT_TRUE(click(text(strings().chooseApps))) << context();
    const auto done = waitFor(text(strings().done));
    ASSERT_TRUE(done) << context();
    QRect picker;
    EXPECT_TRUE(eventually(
        [&] {
            picker = probe.frameOf(xcb_window_t(done->window));
            return left.contains(picker);
        },
        5000))
        << "picker " << str(picker);
    screenshot(QStringLiteral("two-monitors-picker"));
}

// Closed and opened again with a second start: the place and size the user gave it.
TEST_F(MainWindowPlace, ComesBackWhereItWasAfterAReopen)
{
    launch();
    const xcb_window_t w = mainWindow();
    ASSERT_TRUE(w) << context();
    ASSERT_TRUE(waitFor(text(strings().startSession))) << context();
    // Larger than the window's least size (its page's least height and the menu bar).
    const QRect put(140, 120, 1000, 740);
    desk.moveResize(w, put);
    ASSERT_TRUE(frameSettles([&](const QRect &) { return probe.geometryOf(w) == put; })) << str(probe.geometryOf(w));
    const QRect frame = probe.frameOf(w);

    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(w)});
    key(QStringLiteral("ctrl+w"));
    ASSERT_TRUE(waitGone(named(QStringLiteral("mainWindow")))) << context();
    launch();
    EXPECT_TRUE(frameSettles([&](const QRect &now) { return now == frame; }))
        << str(probe.frameOf(mainWindow())) << " not " << str(frame) << output().toStdString();
}

struct Return {
    const char *name;
    bool maximised;
};
void PrintTo(const Return &r, std::ostream *os)
{
    *os << r.name;
}

class MainWindowReturn : public MainWindowPlace, public ::testing::WithParamInterface<Return> {};

// A session that ends gives the window its taskbar entry back, which makes its hidden native
// window anew; opened from the status menu, the window keeps its place at the top of the work
// area, its size and its maximised state all the same.
TEST_P(MainWindowReturn, KeepsItsPlaceAndStateAcrossASession)
{
    const ActiveSession session(QStringLiteral("Writing"), SessionMode::pomodoro, QStringLiteral("chapter two"),
                                SystemClock::instance().now(), {Segment{SegmentKind::work, 8}}, {}, {});
    ASSERT_TRUE(JSONStore(dataDir).save(session, dataFile::activeSession()));
    launch();
    const xcb_window_t w = mainWindow();
    ASSERT_TRUE(w) << context();
    ASSERT_TRUE(waitFor(text(strings().endSession))) << context();
    // Where it opened.
    ASSERT_TRUE(eventually([&] { return probe.frameOf(w).top() < probe.geometryOf(w).top(); }, 5000));
    QTest::qWait(500);
    const QRect frame = probe.frameOf(w);
    if (GetParam().maximised) {
        desk.maximise(w);
        ASSERT_TRUE(
            eventually([&] { return desk.isMaximised(w) && probe.frameOf(w).height() > frame.height(); }, 5000));
    }
    const QRect before = probe.frameOf(w);
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(w)});
    key(QStringLiteral("ctrl+w"));
    ASSERT_TRUE(waitGone(named(QStringLiteral("mainWindow")))) << context();

    ASSERT_TRUE(click(text(strings().done), 20000)) << context();
    ASSERT_TRUE(waitGone(named(QStringLiteral("shield")))) << context();
    ASSERT_TRUE(eventually([&] { return log().contains(QStringLiteral("activation regular")); }, 5000)) << context();
    ASSERT_TRUE(click(named(QStringLiteral("statusStrip")))) << context();
    ASSERT_TRUE(click(both(ofClass(QStringLiteral("QAction")), text(strings().menuOpen)))) << context();
    EXPECT_TRUE(frameSettles([&](const QRect &now) { return now == before; }))
        << str(probe.frameOf(mainWindow())) << " not " << str(before);
    const xcb_window_t again = mainWindow();
    EXPECT_EQ(desk.isMaximised(again), GetParam().maximised);
    EXPECT_TRUE(probe.workArea().contains(probe.frameOf(again))) << str(probe.frameOf(again));
    if (GetParam().maximised) {
        // Un-maximised, it takes the place it had before.
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(again)});
        desk.unmaximise(again);
        EXPECT_TRUE(frameSettles([&](const QRect &now) { return now == frame; }))
            << str(probe.frameOf(mainWindow())) << " not " << str(frame);
    }
}

struct LowArea {
    const char *name;
    AppLanguage language;
    SessionMode mode;
};
void PrintTo(const LowArea &l, std::ostream *os)
{
    *os << l.name;
}

class StartInSight : public MainWindowPlace, public ::testing::WithParamInterface<LowArea> {};

// A laptop's work area 640 px high, the strip's band taken out: the start page shows its
// Start button and everything under it (the reset and the note) whole, without a turn of
// the wheel, in every language and both modes.
TEST_P(StartInSight, OnAWorkArea640High)
{
    AppSettings settings;
    settings.language = GetParam().language;
    ASSERT_TRUE(JSONStore(dataDir).save(settings, dataFile::settings()));
    Profile profile(QStringLiteral("Writing"), GetParam().mode);
    profile.allowedApps = {AllowedApp{QStringLiteral("org.example.Writer"), QStringLiteral("Writer")}};
    profile.allowedDomains = {QStringLiteral("wikipedia.org")};
    ASSERT_TRUE(JSONStore(dataDir).save(QList<Profile>{profile, Profile(QStringLiteral("Reading"), SessionMode::deep)},
                                        dataFile::profiles()));
    const AppStrings &s = AppStrings::forLanguage(GetParam().language);
    launch();
    ASSERT_TRUE(mainWindow()) << context();
    ASSERT_TRUE(waitFor(text(s.startSession))) << context();
    ASSERT_TRUE(waitFor(named(QStringLiteral("statusStrip")))) << context();
    ASSERT_TRUE(eventually([&] { return probe.workArea().top() > 0; }, 5000)) << str(probe.workArea());
    const QRect screen = desk.rootSize();
    desk.addPanel(0, screen.height() - probe.workArea().top() - 640);
    ASSERT_TRUE(eventually([&] { return probe.workArea().height() == 640; }, 5000)) << str(probe.workArea());
    ASSERT_TRUE(frameSettles([&](const QRect &frame) { return probe.workArea().contains(frame); }))
        << str(probe.frameOf(mainWindow()));
    QTest::qWait(300);
    // In sight: inside the page, and either within its scrolling part as it stands or below it.
    const auto page = find(named(QStringLiteral("startPage")));
    const auto scrolling = find(named(QStringLiteral("startPageScroll")));
    ASSERT_TRUE(page && scrolling) << context();
    for (const auto &[what, match] :
         std::initializer_list<std::pair<const char *, Match>>{{"start", text(s.startSession)},
                                                               {"reset", ofClass(QStringLiteral("ResetTimingsButton"))},
                                                               {"note", text(s.appsStayOpen)}}) {
        const auto node = find(match);
        ASSERT_TRUE(node) << what << context();
        EXPECT_TRUE(page->rect.contains(node->rect))
            << what << " at " << str(node->rect) << ", page " << str(page->rect);
        EXPECT_TRUE(scrolling->rect.contains(node->rect) || node->rect.top() > scrolling->rect.bottom())
            << what << " at " << str(node->rect) << ", scrolling part " << str(scrolling->rect);
    }
    screenshot(QStringLiteral("start-page-work-area-640-%1").arg(QString::fromLatin1(GetParam().name)));
}

INSTANTIATE_TEST_SUITE_P(Looks, StartInSight,
                         ::testing::Values(LowArea{"fa_pomodoro", AppLanguage::persian, SessionMode::pomodoro},
                                           LowArea{"fa_deep", AppLanguage::persian, SessionMode::deep},
                                           LowArea{"en_pomodoro", AppLanguage::english, SessionMode::pomodoro},
                                           LowArea{"en_deep", AppLanguage::english, SessionMode::deep},
                                           LowArea{"de_pomodoro", AppLanguage::german, SessionMode::pomodoro},
                                           LowArea{"de_deep", AppLanguage::german, SessionMode::deep}),
                         [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(States, MainWindowReturn,
                         ::testing::Values(Return{"normal", false}, Return{"maximised", true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
