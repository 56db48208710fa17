// The floating panels and the backdrop under a real window manager.
#include "app/main_window/thoughts_view.h"
#include "app/overlay/overlay_windows.h"
#include "app/panels/backdrop_panel.h"
#include "app/panels/backdrop_view.h"
#include "app/panels/backdrop_windows.h"
#include "app/panels/floating_timer.h"
#include "app/panels/floating_timer_view.h"
#include "app/panels/quick_thought_panel.h"
#include "app/panels/write_thought_button.h"
#include "app/thought_hot_key.h"
#include "app/ui/analog_clock.h"
#include "app/ui/app_strings.h"
#include "app/ui/app_text_field.h"
#include "app/ui/appearance.h"
#include "app/ui/rotating_quote.h"
#include "app/ui/theme.h"
#include "app/ui/theme_background.h"
#include "app/ui/themed_label.h"
#include "core/segment.h"
#include "platform/backends.h"
#include "platform/desktop/status_item.h"
#include "platform/panel_windows.h"
#include "platform/x11/x11_hot_key.h"
#include "tests/app/panels/panel_fixture.h"
#include "tests/fakes/fake_motion_setting.h"
#include "tests/platform/other_x11_connection.h"
#include "tests/platform/x11_client.h"
#include "tests/platform/x11_probe.h"
#include "tests/support/screenshots.h"
#include "tests/support/window_picture.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

bool xdotool(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    return p.waitForFinished(5000) && p.exitCode() == 0;
}

void clickAt(QPoint global)
{
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())}));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
}

// Where the window manager stacks a window: the index of its top-level frame among the
// root's children, bottom first.
int stackIndex(xcb_window_t window)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_window_t top = window;
    for (;;) {
        auto *r = xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr);
        const xcb_window_t parent = r ? r->parent : root;
        free(r);
        if (!r || parent == root)
            break;
        top = parent;
    }
    int index = -1;
    if (auto *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            if (children[i] == top)
                index = i;
        free(tree);
    }
    xcb_disconnect(c);
    return index;
}

// Where a window really stands on the server: its top-left on the root and its size.
QRect serverGeometry(xcb_window_t window)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    QRect out;
    auto *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    auto *t = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
    if (g && t)
        out = QRect(t->dst_x, t->dst_y, g->width, g->height);
    free(g);
    free(t);
    xcb_disconnect(c);
    return out;
}

// What the X server shows of a window and the windows inside it.
QImage shownOnServer(QWidget *window)
{
    QApplication::processEvents();
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The theme's background of a screen of that size.
QImage themeBackground(QSize size, ColorTheme theme)
{
    QImage picture(size, QImage::Format_RGB32);
    QPainter p(&picture);
    ThemeBackground::paint(p, QRectF(QPointF(0, 0), QSizeF(size)), theme);
    return picture;
}

// Whether two colours differ by no more than rounding.
bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3
           && std::abs(qBlue(a) - qBlue(b)) <= 3;
}

// The panel fixture with the real window system in place of the fake.
class PanelsX11Test : public panels_test::PanelTest {
protected:
    void SetUp() override { ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-x11"; }

    // An ordinary window of this program that holds the keyboard.
    std::unique_ptr<QWidget> activeNormalWindow(QRect geometry)
    {
        auto w = std::make_unique<QWidget>();
        w->setObjectName(QStringLiteral("normal"));
        w->setGeometry(geometry);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get(), 5000));
        return w;
    }

    std::unique_ptr<platform::PanelWindows> real = platform::createPanelWindows();
    // The backdrop comes and goes at once, without a fade.
    fakes::FakeMotionSetting lessMotion{true};
};

struct StripSide {
    const char *name;
    AppLanguage language;
};
void PrintTo(const StripSide &c, std::ostream *os)
{
    *os << c.name;
}

class PanelsBesideTheStripX11 : public PanelsX11Test, public ::testing::WithParamInterface<StripSide> {};

// As the window manager leaves them: the strip at its corner, the timer's corner below it, the
// thought panel above the free area's middle, none pushed elsewhere.
TEST_P(PanelsBesideTheStripX11, StandWhereTheyWerePut)
{
    screenshots::applyLook(GetParam().language, ColorTheme::dusk);
    const bool rightToLeft = GetParam().language == AppLanguage::persian;
    QGuiApplication::setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    QMenu menu;
    platform::StatusItem item(&menu, QIcon(), QIcon(), platform::StatusItem::Kind::strip);
    item.setTitle(QStringLiteral(" 24:59"));
    stack.keepClearOf(item.strip());
    startSession(panels_test::minutesPlan({{SegmentKind::work, 25}}));
    FloatingTimer timer(
        *engine, stack, [] {}, clock, *settings, *real);
    timer.setVisible(true);
    QuickThoughtPanel quick(*data, stack, *settings, *real);
    quick.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(quick.window(), 5000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(timer.panel(), 5000));
    Probe probe;
    ASSERT_TRUE(probe.windowManagerRoundTrip());
    programRoundTrip();

    const QRect bar = serverGeometry(xcb_window_t(item.strip()->winId()));
    // The strip at the screen's top, its band left out of the free area.
    EXPECT_EQ(bar.top(), QGuiApplication::primaryScreen()->geometry().top());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QGuiApplication::primaryScreen()->availableGeometry().top() == bar.bottom() + 1; }, 3000));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect timerRect = serverGeometry(xcb_window_t(timer.panel()->winId()));
    const QRect quickRect = serverGeometry(xcb_window_t(quick.window()->winId()));
    EXPECT_EQ(rightToLeft ? bar.left() - screen.left() : screen.left() + screen.width() - bar.left() - bar.width(), 24)
        << bar.x();
    EXPECT_EQ(timerRect.topLeft(), QPoint(screen.left() + 24, bar.bottom() + 1 + 16));
    EXPECT_EQ(timerRect.topLeft(), timer.panel()->pos());
    EXPECT_EQ(quickRect.topLeft(), quick.window()->pos());
    // The thought panel centred on the free area, its bottom edge 120 above the middle.
    EXPECT_NEAR(quickRect.left() * 2 + quickRect.width(), screen.left() * 2 + screen.width(), 1);
    EXPECT_NEAR(quickRect.top() + quickRect.height(), screen.top() + screen.height() / 2.0 - 120, 0.5);
    for (const QRect &r : {timerRect, quickRect}) {
        EXPECT_TRUE(screen.contains(r));
        EXPECT_FALSE(r.intersects(bar));
    }

    // What the screen shows, for a look.
    if (!screenshots::directory().isEmpty()) {
        const QSize size = QGuiApplication::primaryScreen()->size();
        screenshots::keep(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                          QDir(screenshots::directory())
                              .filePath(QStringLiteral("x11-panels-strip-%1x%2-%3.png")
                                            .arg(size.width())
                                            .arg(size.height())
                                            .arg(QString::fromLatin1(GetParam().name))));
    }
    quick.close();
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelsBesideTheStripX11,
                         ::testing::Values(StripSide{"fa", AppLanguage::persian},
                                           StripSide{"en", AppLanguage::english}),
                         [](const auto &info) { return std::string(info.param.name); });

// The strip keeps its band as a desktop panel does: the work area and a maximised window
// begin below it, and the band is given back when the strip goes.
TEST_P(PanelsBesideTheStripX11, KeepsItsBandClearOfMaximisedWindows)
{
    QGuiApplication::setLayoutDirection(GetParam().language == AppLanguage::persian ? Qt::RightToLeft
                                                                                    : Qt::LeftToRight);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    Probe probe;
    ASSERT_EQ(probe.workArea().top(), screen.top()) << "another panel holds the top";
    QMenu menu;
    auto item = std::make_unique<platform::StatusItem>(&menu, QIcon(), QIcon(), platform::StatusItem::Kind::strip);
    item->setTitle(QStringLiteral(" 24:59"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(item->strip(), 5000));
    ASSERT_TRUE(probe.windowManagerRoundTrip());
    const QRect bar = serverGeometry(xcb_window_t(item->strip()->winId()));
    EXPECT_EQ(bar.top(), screen.top());
    EXPECT_EQ(probe.workArea().top(), bar.bottom() + 1);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QGuiApplication::primaryScreen()->availableGeometry().top() == bar.bottom() + 1; }, 3000));

    // A title change every second keeps the strip where it is.
    item->setTitle(QStringLiteral(" 24:58"));
    QTest::qWait(50);
    EXPECT_EQ(item->strip()->y(), bar.top());

    QWidget window;
    window.setWindowTitle(QStringLiteral("maximised"));
    window.resize(400, 300);
    window.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 5000));
    ASSERT_TRUE(probe.windowManagerRoundTrip());
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe.frameOf(xcb_window_t(window.winId())).height() > 300; }, 3000));
    const QRect frame = probe.frameOf(xcb_window_t(window.winId()));
    EXPECT_GT(frame.top(), bar.bottom()) << frame.y();
    EXPECT_FALSE(frame.intersects(bar));

    item->strip()->hide();
    ASSERT_TRUE(probe.windowManagerRoundTrip());
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe.workArea().top() == screen.top(); }, 3000))
        << probe.workArea().top();
    item.reset();
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

// With no compositor the panel is cut to its rounded shape: what the screen shows along its
// edge is the hairline over the panel's background, not a rim darkened by what lies behind.
TEST_F(PanelsX11Test, WithoutACompositorThePanelsEdgeIsTheHairlineOverItsBackground)
{
    if (real->hasCompositor())
        GTEST_SKIP() << "a compositor draws translucent edges";
    startSession(panels_test::minutesPlan({{SegmentKind::work, 25}}));
    for (const ColorTheme theme : {ColorTheme::dawn, ColorTheme::dusk}) {
        screenshots::applyLook(AppLanguage::english, theme);
        FloatingTimer timer(
            *engine, stack, [] {}, clock, *settings, *real);
        timer.setVisible(true);
        QWidget *panel = timer.panel();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, 5000));
        ASSERT_FALSE(panel->mask().isEmpty());
        Probe probe;
        ASSERT_TRUE(probe.windowManagerRoundTrip());
        programRoundTrip();
        const QRect at = serverGeometry(xcb_window_t(panel->winId()));
        const QImage shown = QGuiApplication::primaryScreen()
                                 ->grabWindow(0, at.x(), at.y(), at.width(), at.height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), panel->size());
        // Each side's middle, and the first pixel of the cut on the top row.
        const int w = shown.width();
        const int h = shown.height();
        int firstOnTop = 0;
        while (firstOnTop < w && !panel->mask().contains(QPoint(firstOnTop, 0)))
            ++firstOnTop;
        const std::pair<QPoint, QPoint> edges[] = {{{w / 2, 0}, {w / 2, 3}},
                                                   {{w / 2, h - 1}, {w / 2, h - 4}},
                                                   {{0, h / 2}, {3, h / 2}},
                                                   {{w - 1, h / 2}, {w - 4, h / 2}},
                                                   {{firstOnTop, 0}, {firstOnTop, 3}}};
        for (const auto &[edge, inside] : edges) {
            QImage expected(1, 1, QImage::Format_RGB32);
            expected.fill(shown.pixel(inside));
            QPainter over(&expected);
            over.fillRect(expected.rect(), Theme::current().line);
            over.end();
            EXPECT_TRUE(near(shown.pixel(edge), expected.pixel(0, 0)))
                << colorTheme::rawValue(theme).toStdString() << " at " << edge.x() << "," << edge.y() << std::hex
                << " shows " << shown.pixel(edge) << " where " << expected.pixel(0, 0) << " belongs";
        }
        if (!screenshots::directory().isEmpty())
            screenshots::keep(shown.scaled(shown.size() * 4),
                              QDir(screenshots::directory())
                                  .filePath(QStringLiteral("x11-panel-edge-%1.png").arg(colorTheme::rawValue(theme))));
    }
}

TEST_F(PanelsX11Test, AThoughtCoveredByAShieldComesForwardWithTheKeyboardWhenItGoes)
{
    X11Client other({QStringLiteral("--class"), QStringLiteral("Editor")});
    ASSERT_TRUE(other.isReady());
    Probe probe;
    ASSERT_TRUE(probe.windowManagerRoundTrip());
    QuickThoughtPanel quick(*data, stack, *settings, *real);
    quick.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(quick.window(), 5000));
    quick.field()->setText(QStringLiteral("call the bank"));
    OverlayWindows shields(*engine, *data, motion);
    engine->onOverlayChange = [&](const OverlayState &state) {
        const bool wasUp = shields.isShowing();
        shields.update(state);
        if (wasUp && state.isNone())
            quick.shieldGone();
    };
    startSession(
        panels_test::minutesPlan({{SegmentKind::work, 1}, {SegmentKind::lockedBreak, 1}, {SegmentKind::work, 1}}));
    tickAt(61);
    ASSERT_TRUE(shields.isShowing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shields.isHoldingKeyboard(); }, 5000));
    // Meanwhile the other program's window is brought forward (as a click in a taskbar does).
    ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QString::number(other.windows().first())}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.activeWindow() == other.windows().first(); }, 5000));

    tickAt(121);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shields.isShowing(); }, 5000));
    const xcb_window_t panel = xcb_window_t(quick.window()->winId());
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe.activeWindow() == panel; }, 5000)) << probe.activeWindow();
    ASSERT_TRUE(probe.windowManagerRoundTrip());
    programRoundTrip();
    EXPECT_GT(stackIndex(panel), stackIndex(other.windows().first()));
    EXPECT_TRUE(quick.window()->isVisible());
    EXPECT_EQ(quick.field()->text(), QStringLiteral("call the bank"));
    quick.close();
}

TEST_F(PanelsX11Test, TheTimerTakesNoFocusWhenClicked)
{
    const auto normal = activeNormalWindow(QRect(200, 300, 500, 300));
    int parks = 0;
    FloatingTimer timer(
        *engine, stack, [&parks] { ++parks; }, clock, *settings, *real);
    timer.setVisible(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(timer.panel(), 5000));
    // A press on the text column, then one on the write button.
    const QWidget *line = timer.view()->remainingLine();
    clickAt(line->mapToGlobal(line->rect().center()));
    QPushButton *write = timer.view()->writeButton();
    clickAt(write->mapToGlobal(write->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return parks == 1; }, 5000));
    // Whatever the window manager made of the clicks, it has done by now.
    Probe probe;
    ASSERT_TRUE(probe.windowManagerRoundTrip());
    programRoundTrip();
    EXPECT_EQ(probe.activeWindow(), xcb_window_t(normal->winId()));
    EXPECT_TRUE(normal->isActiveWindow());
    EXPECT_FALSE(timer.panel()->isActiveWindow());
}

TEST_F(PanelsX11Test, TheStatusMenuClickedAsTheFocusedWindowHidesStaysOpen)
{
    QMenu menu;
    menu.addAction(QStringLiteral("End the session"));
    platform::StatusItem item(&menu, QIcon(), QIcon(), platform::StatusItem::Kind::strip);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(item.strip(), 5000));

    // With the keyboard's focus where it is, the click opens the menu at once.
    const auto normal = activeNormalWindow(QRect(200, 300, 500, 300));
    QTest::mouseClick(item.strip(), Qt::LeftButton);
    EXPECT_TRUE(menu.isVisible());
    menu.close();
    ASSERT_TRUE(QTest::qWaitForWindowActive(normal.get(), 5000));

    // The window with the keyboard is hidden, as the main window is when a session starts,
    // and the strip is clicked before the desktop has said the focus left it. Another client
    // holds the keyboard, so the menu's own focus cannot come first: the desktop's late word
    // is the one the menu must outlast.
    OtherX11Connection holder;
    ASSERT_TRUE(holder.grabKeyboard());
    const QWindow *hidden = normal->windowHandle();
    normal->hide();
    QTest::mouseClick(item.strip(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 5000));
    // The desktop's word comes late, or on a busy server not at all within the wait (the menu
    // then opened at its time limit): either way the menu is open after it.
    const bool wordCame = QTest::qWaitFor([&] { return QGuiApplication::focusWindow() != hidden; }, 5000);
    programRoundTrip();
    EXPECT_TRUE(menu.isVisible()) << (wordCame ? "closed by the desktop's word" : "closed without a word");
    EXPECT_EQ(QApplication::activePopupWidget(), &menu);
    menu.close();
}

TEST_F(PanelsX11Test, TheQuickThoughtPanelTakesTheKeyboardAfterTheHotKey)
{
    const auto normal = activeNormalWindow(QRect(100, 100, 400, 300));
    QuickThoughtPanel quick(*data, stack, *settings, *real);
    std::unique_ptr<ThoughtHotKey> hotKey;
    hotKey = std::make_unique<ThoughtHotKey>(platform::createHotKey(), [&] { quick.show(hotKey->lastPressTime()); });
    ASSERT_TRUE(hotKey->isRegistered());
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+t")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return quick.isOpen(); }, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowActive(quick.window(), 5000));
    EXPECT_NE(hotKey->lastPressTime(), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return quick.field()->hasFocus(); }, 5000));
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("water the plants")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return quick.field()->text() == QStringLiteral("water the plants"); }, 5000));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !quick.isOpen(); }, 5000));
    ASSERT_FALSE(data->thoughts().isEmpty());
    EXPECT_EQ(data->thoughts().first().text, QStringLiteral("water the plants"));
}

TEST_F(PanelsX11Test, AKeyAnotherClientHoldsIsNamedAsTheDesktops)
{
    // Another client, as a desktop that opens a terminal with the key, holds it first.
    auto holder = platform::X11HotKey::create();
    ASSERT_TRUE(holder && holder->isRegistered());
    auto hotKey = std::make_unique<ThoughtHotKey>(platform::createHotKey(), [] {});
    EXPECT_FALSE(hotKey->isRegistered());
    ASSERT_TRUE(ThoughtHotKey::desktopHoldsKey());

    for (AppLanguage language : appLanguage::allCases()) {
        screenshots::applyLook(language, ColorTheme::dusk);
        ThoughtsView thoughts(*data);
        EXPECT_EQ(thoughts.hintLabel()->text(), AppStrings::current().thoughtsHintKeyTaken);
    }
    screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
    BackdropWindows backdrop(
        *engine, *data, [] {}, clock, lessMotion, *real);
    backdrop.setVisible(true);
    ASSERT_FALSE(backdrop.windows().isEmpty());
    QWidget *panel = backdrop.windows().first();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, 5000));
    // As the X server shows it: the view is a window of its own inside the panel.
    for (AppLanguage language : appLanguage::allCases())
        for (ColorTheme theme : colorTheme::allCases()) {
            screenshots::applyLook(language, theme);
            // The quote fades in at first and after a language change.
            const RotatingQuote *quote = qobject_cast<BackdropPanel *>(panel)->view()->quote();
            ASSERT_TRUE(QTest::qWaitFor([quote] { return !quote->isFading(); }, 5000));
            if (!screenshots::directory().isEmpty())
                screenshots::keep(shownOnServer(panel), QDir(screenshots::directory())
                                                            .filePath(QStringLiteral("backdrop-key-taken-%1-%2.png")
                                                                          .arg(appLanguage::rawValue(language),
                                                                               colorTheme::rawValue(theme))));
        }
    screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
    backdrop.setVisible(false);

    // Once the program holds the key again, the texts name it.
    hotKey.reset();
    EXPECT_FALSE(ThoughtHotKey::desktopHoldsKey());
    ThoughtsView thoughts(*data);
    EXPECT_EQ(thoughts.hintLabel()->text(), AppStrings::current().thoughtsHint);
}

TEST_F(PanelsX11Test, TheBackdropStaysBelowNormalWindowsAndItsButtonAnswersTheFirstClick)
{
    int writes = 0;
    BackdropWindows backdrop(
        *engine, *data, [&writes] { ++writes; }, clock, lessMotion, *real);
    backdrop.setVisible(true);
    ASSERT_FALSE(backdrop.windows().isEmpty());
    QWidget *panel = backdrop.windows().first();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, 5000));
    const auto normal = activeNormalWindow(QRect(20, 20, 300, 200));
    // Raising the backdrop changes nothing: it lives in the desktop layer.
    panel->raise();
    programRoundTrip();
    ASSERT_TRUE(Probe().windowManagerRoundTrip());
    EXPECT_LT(stackIndex(xcb_window_t(panel->winId())), stackIndex(xcb_window_t(normal->winId())));

    auto *bp = qobject_cast<BackdropPanel *>(panel);
    ASSERT_NE(bp, nullptr);
    QPushButton *write = bp->view()->writeButton();
    clickAt(write->mapToGlobal(write->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return writes == 1; }, 5000));
    EXPECT_FALSE(panel->isActiveWindow());
    backdrop.setVisible(false);
}

TEST_F(PanelsX11Test, TheBackdropKeepsNoScreenSizedPictureAndShowsTheThemeAndTheClock)
{
    startSession(panels_test::minutesPlan({{SegmentKind::work, 25}}), QStringLiteral("Write the summary"));
    BackdropWindows backdrop(
        *engine, *data, [] {}, clock, lessMotion, *real);
    backdrop.setVisible(true);
    ASSERT_FALSE(backdrop.windows().isEmpty());
    auto *panel = qobject_cast<BackdropPanel *>(backdrop.windows().first().data());
    ASSERT_NE(panel, nullptr);
    BackdropView *view = panel->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window(), 5000));
    screenshots::settle();

    // No window of the program holds a picture as large as the screen; the column's own
    // picture is only as large as the column.
    const QSize screen = panel->screen()->size();
    ASSERT_EQ(panel->size(), screen);
    for (QWidget *w : QApplication::topLevelWidgets() + QList<QWidget *>{view->window()})
        EXPECT_LT(windowPicture::pixels(*w), qint64(screen.width()) * screen.height())
            << w->metaObject()->className() << " " << w->objectName().toStdString();
    EXPECT_GT(windowPicture::pixels(*view->window()), 0);
    EXPECT_LE(windowPicture::pixels(*view->window()), qint64(view->width()) * view->height());

    const QRect column(view->mapToGlobal(QPoint(0, 0)) - panel->mapToGlobal(QPoint(0, 0)), view->size());
    ASSERT_TRUE(QRect(QPoint(0, 0), screen).contains(column));
    AnalogClock *face = view->clock();
    const QPoint clockCentre = face->mapTo(view, face->rect().center());
    const QPoint columnCorner(2, 2);
    for (const ColorTheme theme : {ColorTheme::dusk, ColorTheme::dawn}) {
        screenshots::applyLook(AppLanguage::english, theme);
        // The column follows the theme like every window (its quote takes the palette's ink).
        EXPECT_EQ(view->quote()->palette().color(QPalette::WindowText).name().toStdString(),
                  QApplication::palette().color(QPalette::WindowText).name().toStdString());
        const QImage shown = shownOnServer(panel);
        ASSERT_EQ(shown.size(), screen);
        const QImage background = themeBackground(screen, theme);
        // Outside the column, the theme's background, corners and edges alike.
        for (const QPoint at :
             {QPoint(3, 3), QPoint(screen.width() - 4, 3), QPoint(3, screen.height() - 4),
              QPoint(screen.width() - 4, screen.height() - 4), QPoint(column.left() - 6, column.center().y()),
              QPoint(column.center().x(), column.bottom() + 6)})
            EXPECT_TRUE(near(shown.pixel(at), background.pixel(at)))
                << colorTheme::rawValue(theme).toStdString() << " at " << at.x() << "," << at.y() << ": " << std::hex
                << shown.pixel(at) << " against " << background.pixel(at);
        // Inside the column where nothing stands, the same background without a seam.
        const QPoint inside = column.topLeft() + columnCorner;
        EXPECT_TRUE(near(shown.pixel(inside), background.pixel(inside)))
            << colorTheme::rawValue(theme).toStdString() << std::hex << " " << shown.pixel(inside) << " against "
            << background.pixel(inside);
        // The clock where the column paints it: the face, not the background.
        const QImage painted = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint onScreen = column.topLeft() + clockCentre;
        EXPECT_TRUE(near(shown.pixel(onScreen), painted.pixel(clockCentre)))
            << std::hex << shown.pixel(onScreen) << " against " << painted.pixel(clockCentre);
        EXPECT_FALSE(near(shown.pixel(onScreen), background.pixel(onScreen)));
    }
    screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
    backdrop.setVisible(false);
}

TEST_F(PanelsX11Test, TheBackdropCoversTheDesktopIconsAndStaysBelowNormalWindows)
{
    // A file manager's desktop icons: a desktop window mapped before the backdrop comes.
    X11Client icons({QStringLiteral("--class"), QStringLiteral("DesktopIcons"), QStringLiteral("--type"),
                     QStringLiteral("desktop")});
    ASSERT_TRUE(icons.isReady());
    const xcb_window_t iconsWindow = icons.windows().first();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stackIndex(iconsWindow) >= 0; }, 5000));
    const auto normal = activeNormalWindow(QRect(40, 40, 300, 200));

    BackdropWindows backdrop(
        *engine, *data, [] {}, clock, lessMotion, *real);
    backdrop.setVisible(true);
    ASSERT_FALSE(backdrop.windows().isEmpty());
    QWidget *panel = backdrop.windows().first();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel, 5000));
    const xcb_window_t backdropWindow = xcb_window_t(panel->winId());
    // The window manager restacks on its own time: wait until it has placed the backdrop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stackIndex(backdropWindow) > stackIndex(iconsWindow); }, 3000))
        << "backdrop " << stackIndex(backdropWindow) << ", desktop icons " << stackIndex(iconsWindow);
    EXPECT_LT(stackIndex(backdropWindow), stackIndex(xcb_window_t(normal->winId())));
    backdrop.setVisible(false);
}

} // namespace
