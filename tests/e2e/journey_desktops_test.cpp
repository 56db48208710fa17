// A short session through the real program under whichever window manager runs the display
// (openbox, or the one scripts/with-x11 was asked for): the strip on every desktop, the quick
// thought panel above the main window, a blocked app's activation met by the shield, and the
// hidden windows back at the end.
#include "app/ui/app_strings.h"
#include "core/active_session.h"
#include "core/app_language.h"
#include "core/app_settings.h"
#include "core/data_files.h"
#include "core/json_store.h"
#include "core/segment.h"
#include "core/system_clock.h"
#include "tests/e2e/e2e_support.h"
#include "tests/e2e/program_fixture.h"
#include "tests/platform/x11_client.h"
#include "tests/platform/x11_probe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>
#include <iostream>

namespace {

using namespace e2e;

const QString kWriterID = QStringLiteral("org.example.Writer");

// A window's 32-bit property, read on a connection of the test's own.
QList<uint32_t> propertyOf(xcb_window_t w, const char *name, xcb_atom_t type)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    auto *a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    QList<uint32_t> values;
    if (a) {
        auto *r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, a->atom, type, 0, 4096), nullptr);
        if (r && r->format == 32) {
            const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(r));
            values = QList<uint32_t>(v, v + xcb_get_property_value_length(r) / 4);
        }
        free(r);
    }
    free(a);
    xcb_disconnect(c);
    return values;
}

xcb_window_t rootWindow()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_disconnect(c);
    return root;
}

bool viewable(xcb_window_t w)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    auto *r = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool seen = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    free(r);
    xcb_disconnect(c);
    return seen;
}

class JourneyDesktops : public ProgramFixture {
protected:
    // Where the window manager stacks a client window, bottom first; -1 when it is not listed.
    static qsizetype stackingIndex(quint64 window)
    {
        return propertyOf(rootWindow(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW).indexOf(uint32_t(window));
    }
    static uint32_t currentDesktop()
    {
        return propertyOf(rootWindow(), "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL).value(0, 0);
    }
    static void switchToDesktop(uint32_t desktop)
    {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("set_desktop"), QString::number(desktop)});
    }
    bool shieldShown() const { return find(named(QStringLiteral("shield"))).has_value(); }
    // Opens the status item's menu and picks the entry.
    // A press on the strip that a busy machine lets pass before the strip takes input is
    // pressed again, until the menu shows or the ceiling is reached.
    bool fromStatusMenu(const QStringList &entries) const
    {
        QElapsedTimer spent;
        spent.start();
        while (spent.elapsed() < 30000) {
            if (!click(named(QStringLiteral("statusStrip"))))
                return false;
            for (const QString &entry : entries)
                if (waitFor(both(ofClass(QStringLiteral("QAction")), text(entry)), 5000))
                    return click(both(ofClass(QStringLiteral("QAction")), text(entry)));
        }
        return false;
    }
};

TEST_F(JourneyDesktops, ASessionUnderThisWindowManager)
{
    const AppStrings &en = AppStrings::forLanguage(AppLanguage::english);
    const QByteArray wm = qgetenv("SORVANEL_X11_WM");
    std::cout << "window manager: " << (wm.isEmpty() ? "openbox" : wm.constData()) << '\n';
    QDir().mkpath(dataDir);
    AppSettings settings;
    settings.language = AppLanguage::english;
    settings.colorTheme = ColorTheme::dusk;
    ASSERT_TRUE(JSONStore(dataDir).save(settings, dataFile::settings()));
    Probe probe;
    X11Client writer({"--class", "Writer", "--gtk-id", kWriterID});
    X11Client chatter({"--class", "Chatter", "--gtk-id", "org.example.Chatter"});
    ASSERT_TRUE(writer.isReady() && chatter.isReady());
    const xcb_window_t chatWindow = chatter.windows().first();
    // Both are the window manager's before the program starts, as a user's open applications
    // are: a busy mutter takes a mapped window over later, and the program would then see it
    // come as a launch.
    ASSERT_TRUE(eventually(
        [&] {
            const QList<xcb_window_t> managed = probe.clientList();
            return managed.contains(writer.windows().first()) && managed.contains(chatWindow)
                   && probe.wmState(chatWindow) == 1;
        },
        15000))
        << "the window manager did not take the test's windows over";

    // A session saved ahead, taken up at the start: one round of work long enough for the
    // checks below, then its summary.
    const ActiveSession session(QStringLiteral("Writing"), SessionMode::pomodoro, QStringLiteral("chapter two"),
                                SystemClock::instance().now(), {{SegmentKind::work, 45}}, {kWriterID}, {});
    ASSERT_TRUE(JSONStore(dataDir).save(session, dataFile::activeSession()));
    launch();
    ASSERT_TRUE(eventually([&] { return lockIsHeld(lockPath); }, 10000)) << context();
    ASSERT_TRUE(eventually([&] { return probe.wmState(chatWindow) == 3; }, 10000)) << "the blocked app stayed\n"
                                                                                   << context();
    // The program took the session up before it hid the blocked app: its grace after taking a
    // session up has surely begun by now, however slowly the program started.
    const double resumedBy = SystemClock::instance().now();

    // The strip on every desktop: a switch of desktop leaves it in sight.
    const auto strip = waitFor(named(QStringLiteral("statusStrip")));
    ASSERT_TRUE(strip.has_value()) << context();
    EXPECT_TRUE(eventually(
        [&] {
            return propertyOf(xcb_window_t(strip->window), "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL)
                   == QList<uint32_t>{0xFFFFFFFF};
        },
        5000));
    if (propertyOf(rootWindow(), "_NET_NUMBER_OF_DESKTOPS", XCB_ATOM_CARDINAL).value(0, 1) > 1) {
        switchToDesktop(1);
        ASSERT_TRUE(eventually([&] { return currentDesktop() == 1; }, 5000));
        ASSERT_TRUE(probe.windowManagerRoundTrip());
        EXPECT_TRUE(viewable(xcb_window_t(strip->window))) << "the strip stayed behind on the first desktop";
        switchToDesktop(0);
        ASSERT_TRUE(eventually([&] { return currentDesktop() == 0; }, 5000));
    }

    // The main window opened during the session, then the quick thought panel: the panel
    // stands above the window, and what is typed into it shows.
    ASSERT_TRUE(fromStatusMenu({en.menuOpen})) << context();
    const auto mainWindow = waitFor(named(QStringLiteral("mainWindow")));
    ASSERT_TRUE(mainWindow.has_value()) << context();
    ASSERT_TRUE(fromStatusMenu({en.menuWriteThought, en.menuWriteThoughtNoKey})) << context();
    const auto panel = waitFor(named(QStringLiteral("quickThoughtView")));
    ASSERT_TRUE(panel.has_value()) << context();
    ASSERT_TRUE(probe.windowManagerRoundTrip());
    EXPECT_TRUE(eventually(
        [&] {
            const qsizetype window = stackingIndex(mainWindow->window), thought = stackingIndex(panel->window);
            return window >= 0 && thought > window;
        },
        5000))
        << "the main window stands at " << stackingIndex(mainWindow->window) << ", the panel at "
        << stackingIndex(panel->window) << " of the stacking order";
    screenshot(QStringLiteral("desktops-thought-over-window-") + QString::fromLatin1(wm.isEmpty() ? "openbox" : wm));
    key(QStringLiteral("Escape"));
    EXPECT_TRUE(waitGone(named(QStringLiteral("quickThoughtView")))) << context();

    // The blocked app asked for from a task list, once the start's grace is over: the shield.
    eventually([&] { return SystemClock::instance().now() - resumedBy > 3.5; }, 5000);
    probe.askToActivate(chatWindow);
    ASSERT_TRUE(eventually([&] { return shieldShown(); }, 8000)) << context();
    const auto ready = waitFor(both(ofClass(QStringLiteral("PatientReturnButton")), accessible(en.backToWork)), 15000);
    ASSERT_TRUE(ready.has_value()) << context();
    clickAt(ready->center());
    EXPECT_TRUE(eventually([&] { return !shieldShown(); }, 5000)) << context();
    EXPECT_TRUE(eventually([&] { return probe.wmState(chatWindow) == 3; }, 5000)) << context();

    // The end of the plan: its summary, and every hidden window back.
    ASSERT_TRUE(waitFor(text(en.done), 60000).has_value()) << context();
    ASSERT_TRUE(click(text(en.done))) << context();
    EXPECT_TRUE(eventually([&] { return !shieldShown(); }, 5000)) << context();
    EXPECT_TRUE(eventually([&] { return probe.wmState(chatWindow) == 1; }, 10000))
        << "the hidden app stayed hidden after the session\n"
        << context();
}

} // namespace
