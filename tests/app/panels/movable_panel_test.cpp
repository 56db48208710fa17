// Remembered places of the floating panels across three screens.
#include "app/panels/backdrop_panel.h"
#include "app/panels/backdrop_view.h"
#include "app/panels/backdrop_windows.h"
#include "app/panels/floating_timer.h"
#include "app/panels/floating_timer_view.h"
#include "app/panels/movable_panel.h"
#include "app/panels/panel_parts.h"
#include "app/panels/panel_stack.h"
#include "app/panels/quick_thought_panel.h"
#include "app/panels/write_thought_button.h"
#include "app/ui/analog_clock.h"
#include "app/ui/app_layout.h"
#include "app/ui/app_strings.h"
#include "app/ui/overlay_scale.h"
#include "app/ui/quiet_link_style.h"
#include "app/ui/soft_button_style.h"
#include "app/ui/theme.h"
#include "core/panel_placement.h"
#include "core/segment.h"
#include "platform/desktop/status_item.h"
#include "tests/app/panels/panel_fixture.h"
#include "tests/fakes/fake_motion_setting.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace panels_test {
namespace {

// Drags a panel by a press at `grab` (panel coordinates) to put its top-left at `topLeft`.
void dragTo(QWidget *panel, QPointF grab, QPoint topLeft)
{
    const QPointF startGlobal = QPointF(panel->pos()) + grab;
    QMouseEvent press(QEvent::MouseButtonPress, grab, startGlobal, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &press);
    const QPointF endGlobal = QPointF(topLeft) + grab;
    QMouseEvent move(QEvent::MouseMove, grab, endGlobal, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, grab, endGlobal, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &release);
}

class MovablePanelTest : public PanelTest {
protected:
    MovablePanelTest()
        : timer(
            *engine, stack, [] {}, clock, *settings, windows)
    {}
    MovablePanel *panel() const { return timer.panel(); }
    FloatingTimer timer;
};

TEST_F(MovablePanelTest, TheScreensAreThoseOfTheConfiguration)
{
    ASSERT_EQ(QGuiApplication::screens().size(), 3);
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1512, 982));
    EXPECT_EQ(panel()->placeKey(),
              QStringLiteral("panelPlace.floatingTimer.0,0,1512,982;1512,-98,1920,1080;3432,-18,1280,800"));
}

TEST_F(MovablePanelTest, FirstPlaceIsUnderTheTopLeftOfThePrimaryScreen)
{
    // 24 in from the left, 16 below the top.
    EXPECT_EQ(panel()->pos(), QPoint(24, 16));
    EXPECT_EQ(panel()->planeOrigin(), QPointF(24, 880));
    EXPECT_EQ(panel()->size(), QSize(580, 86));
}

TEST_F(MovablePanelTest, ADraggedPlaceIsRememberedAndComesBack)
{
    dragTo(panel(), QPointF(300, 40), QPoint(200, 256));
    EXPECT_EQ(panel()->pos(), QPoint(200, 256));
    EXPECT_EQ(settings->value(panel()->placeKey()).toString(), QStringLiteral("{200, 640}"));

    panel()->move(0, 0);
    panel()->placeOnScreen();
    EXPECT_EQ(panel()->pos(), QPoint(200, 256));

    // Read back from the file by another settings object too.
    settings->sync();
    QSettings again(settings->fileName(), QSettings::IniFormat);
    EXPECT_EQ(again.value(panel()->placeKey()).toString(), QStringLiteral("{200, 640}"));
}

TEST_F(MovablePanelTest, ADropHalfOffTheScreenSnapsInside)
{
    // Juts out past the right edge of the primary screen, mostly on it.
    dragTo(panel(), QPointF(10, 10), QPoint(1100, 400));
    EXPECT_EQ(panel()->pos(), QPoint(932, 400));
    // Mostly on the right-hand screen: it goes there.
    dragTo(panel(), QPointF(10, 10), QPoint(1400, 30));
    EXPECT_EQ(panel()->pos(), QPoint(1512, 30));
    EXPECT_EQ(settings->value(panel()->placeKey()).toString(), QStringLiteral("{1512, 866}"));
}

TEST_F(MovablePanelTest, ADropOffEveryScreenGoesBackToTheRememberedPlace)
{
    dragTo(panel(), QPointF(10, 10), QPoint(300, 300));
    dragTo(panel(), QPointF(10, 10), QPoint(5000, -4000));
    EXPECT_EQ(panel()->pos(), QPoint(300, 300));
    EXPECT_EQ(settings->value(panel()->placeKey()).toString(), QStringLiteral("{300, 596}"));
}

TEST_F(MovablePanelTest, AClickWithoutMovingStoresTheCurrentPlace)
{
    dragTo(panel(), QPointF(10, 10), panel()->pos());
    EXPECT_EQ(settings->value(panel()->placeKey()).toString(), QStringLiteral("{24, 880}"));
}

TEST_F(MovablePanelTest, AMoveWithoutAPressMovesNothing)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(900, 900), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel(), &move);
    EXPECT_EQ(panel()->pos(), QPoint(24, 16));
}

struct StoredCase {
    const char *name;
    QVariant stored;
    QPoint expected;
};
void PrintTo(const StoredCase &c, std::ostream *os)
{
    *os << c.name;
}

class StoredPlaces : public MovablePanelTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredPlaces, NeverPutThePanelOffEveryScreen)
{
    settings->setValue(panel()->placeKey(), GetParam().stored);
    panel()->placeOnScreen();
    EXPECT_EQ(panel()->pos(), GetParam().expected);
    const QRect onScreen = panel()->frameGeometry();
    bool visible = false;
    for (QScreen *screen : QGuiApplication::screens())
        visible = visible || screen->availableGeometry().intersects(onScreen);
    EXPECT_TRUE(visible);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredPlaces,
                         ::testing::Values(
                             // Unreadable text is the zero point: the primary screen's bottom-left corner.
                             StoredCase{"noNumber", QStringLiteral("abc"), QPoint(0, 896)},
                             StoredCase{"notFinite", QStringLiteral("{nan, inf}"), QPoint(0, 896)},
                             StoredCase{"absurd", QStringLiteral("{1e300, -1e300}"), QPoint(0, 896)},
                             StoredCase{"notText", QVariant(QStringList{QStringLiteral("1"), QStringLiteral("2")}),
                                        QPoint(0, 896)},
                             // A place from screens that are gone: the first place.
                             StoredCase{"farAway", QStringLiteral("{9000, 9000}"), QPoint(24, 16)},
                             StoredCase{"onTheFarScreen", QStringLiteral("{4000, 300}"), QPoint(4000, 596)}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MovablePanelTest, EachPanelHasItsOwnPlace)
{
    QuickThoughtPanel quick(*data, stack, *settings, windows);
    quick.show();
    auto *quickPanel = static_cast<MovablePanel *>(quick.window());
    EXPECT_TRUE(quickPanel->placeKey().startsWith(QStringLiteral("panelPlace.quickThought.")));
    // Centred on the primary screen, its bottom edge 120 above the middle.
    EXPECT_EQ(quickPanel->planeOrigin(), QPointF(456, 611));
    dragTo(panel(), QPointF(10, 10), QPoint(100, 100));
    EXPECT_FALSE(settings->contains(quickPanel->placeKey()));
    quick.close();
}

TEST_F(MovablePanelTest, ScreenChangesReachThePanelAsOneNotice)
{
    dragTo(panel(), QPointF(10, 10), QPoint(400, 300));
    panel()->move(-5000, -5000);
    // Any screen signal, however many, re-places the panel once the loop runs.
    for (QScreen *screen : QGuiApplication::screens())
        emit screen->availableGeometryChanged(screen->availableGeometry());
    EXPECT_EQ(panel()->pos(), QPoint(-5000, -5000));
    settle();
    EXPECT_EQ(panel()->pos(), QPoint(400, 300));
}

TEST_F(MovablePanelTest, PanelsStackByLevel)
{
    QuickThoughtPanel quick(*data, stack, *settings, windows);
    int raisedAfter = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&stack, &PanelStack::raised, [&raisedAfter] { ++raisedAfter; });
    timer.setVisible(true);
    quick.show();
    EXPECT_GT(static_cast<MovablePanel *>(quick.window())->level(), panel()->level());
    EXPECT_EQ(raisedAfter, 2);
    // Never a tool window: those are hidden with their application on some desktops.
    EXPECT_NE(panel()->windowType(), Qt::Tool);
    EXPECT_TRUE(panel()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(quick.window()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(windows.floatingMarks, 2);
    QObject::disconnect(counting);
    quick.close();
}

// Each stack places and raises its own panels only; panels of one stack do not move each
// other: a second timer takes the very same first place in either stack.
TEST_F(MovablePanelTest, AStackRaisesOnlyItsOwnPanels)
{
    struct StackCase {
        const char *name;
        bool sameStack;
    };
    for (const StackCase c : {StackCase{"same stack", true}, StackCase{"another stack", false}}) {
        SCOPED_TRACE(c.name);
        PanelStack other;
        PanelStack &secondStack = c.sameStack ? stack : other;
        timer.setVisible(true);
        const QRect first = panel()->frameGeometry();
        FloatingTimer second(
            *engine, secondStack, [] {}, clock, *settings, windows);
        int raisedHere = 0;
        const QMetaObject::Connection counting =
            QObject::connect(&stack, &PanelStack::raised, [&raisedHere] { ++raisedHere; });
        second.setVisible(true);
        EXPECT_EQ(raisedHere, c.sameStack ? 1 : 0);
        QObject::disconnect(counting);
        EXPECT_EQ(stack.panels().contains(second.panel()), c.sameStack);
        EXPECT_EQ(other.panels().contains(second.panel()), !c.sameStack);
        EXPECT_EQ(second.panel()->frameGeometry(), first);
        EXPECT_EQ(panel()->frameGeometry(), first);
        timer.setVisible(false);
    }
}

// Where the window system cuts a panel to its shape (X without a compositor), nothing blends
// the panel's edge with what lies behind: a pixel painted half transparent shows half black.
// Every pixel inside the cut is opaque, and the outermost ones are the hairline over the
// background, in every theme.
TEST_F(MovablePanelTest, ACutPanelPaintsEveryPixelOfItsCutOpaqueWithTheHairlineAtItsEdge)
{
    startSession(minutesPlan({{SegmentKind::work, 25}}));
    timer.setVisible(true);
    QuickThoughtPanel quick(*data, stack, *settings, windows);
    quick.show();
    settle();
    for (const ColorTheme theme : {ColorTheme::dawn, ColorTheme::dusk}) {
        screenshots::applyLook(AppLanguage::english, theme);
        for (QWidget *window : {timer.window(), quick.window()}) {
            const QRegion cut = panelParts::panelCut(window->size());
            window->setMask(cut);
            const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(picture.size(), window->size());
            int halfTransparent = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (cut.contains(QPoint(x, y)) && qAlpha(picture.pixel(x, y)) != 255)
                        ++halfTransparent;
            EXPECT_EQ(halfTransparent, 0) << window->objectName().toStdString();

            // The top edge in the middle: the hairline over the background just below it.
            const int mid = picture.width() / 2;
            QImage expected(1, 1, QImage::Format_ARGB32);
            expected.fill(picture.pixel(mid, 3));
            QPainter over(&expected);
            over.fillRect(expected.rect(), Theme::current().line);
            over.end();
            const QRgb edge = picture.pixel(mid, 0);
            const QRgb want = expected.pixel(0, 0);
            EXPECT_LE(std::abs(qRed(edge) - qRed(want)) + std::abs(qGreen(edge) - qGreen(want))
                          + std::abs(qBlue(edge) - qBlue(want)),
                      6)
                << window->objectName().toStdString() << std::hex << " edge " << edge << " want " << want;
            window->clearMask();
        }
    }
    quick.close();
}

// The program's own status strip on the primary screen, in a language's direction.
struct StripOnScreen {
    explicit StripOnScreen(AppLanguage language)
    {
        screenshots::applyLook(language, ColorTheme::dusk);
        QGuiApplication::setLayoutDirection(language == AppLanguage::persian ? Qt::RightToLeft : Qt::LeftToRight);
        item = std::make_unique<platform::StatusItem>(&menu, QIcon(), QIcon(), platform::StatusItem::Kind::strip);
        item->setTitle(QStringLiteral(" 24:59"));
    }
    ~StripOnScreen()
    {
        item.reset();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
    QMenu menu;
    std::unique_ptr<platform::StatusItem> item;
};

struct DirectionCase {
    const char *name;
    AppLanguage language;
};
void PrintTo(const DirectionCase &c, std::ostream *os)
{
    *os << c.name;
}

class BesideTheStrip : public MovablePanelTest, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(BesideTheStrip, TheTimersCornerIsMeasuredFromBelowIt)
{
    StripOnScreen strip(GetParam().language);
    stack.keepClearOf(strip.item->strip());
    timer.setVisible(true);
    QuickThoughtPanel quick(*data, stack, *settings, windows);
    quick.show();
    settle();

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect bar = strip.item->strip()->frameGeometry();
    const QRect timerRect = panel()->frameGeometry();
    const QRect quickRect = quick.window()->frameGeometry();
    // The strip keeps to its corner, as far in from the side as the timer.
    EXPECT_EQ(bar.top(), screen.top());
    if (GetParam().language == AppLanguage::persian)
        EXPECT_EQ(bar.left() - screen.left(), 24);
    else
        EXPECT_EQ(screen.right() - bar.right(), 24);
    // The timer's corner is measured from below the strip, as from below a menu bar.
    EXPECT_EQ(timerRect.topLeft(), QPoint(24, bar.bottom() + 1 + 16));
    for (const QRect &r : {timerRect, quickRect}) {
        EXPECT_TRUE(screen.contains(r));
        EXPECT_FALSE(r.intersects(bar));
    }
    quick.close();
    strip.item.reset();
    settle();
    // Without the strip the first places are those of the whole usable area again.
    EXPECT_EQ(panel()->pos(), QPoint(24, 16));
}

INSTANTIATE_TEST_SUITE_P(Cases, BesideTheStrip,
                         ::testing::Values(DirectionCase{"rightToLeft", AppLanguage::persian},
                                           DirectionCase{"leftToRight", AppLanguage::english}),
                         [](const auto &info) { return std::string(info.param.name); });

// The first places on common screens, worked out by the same rules the panels use, with
// the strip (at its corner for the language) or with a tray icon instead.
struct ScreenCase {
    const char *name;
    QSize screen;
    bool rightToLeft;
    bool strip;
};
void PrintTo(const ScreenCase &c, std::ostream *os)
{
    *os << c.name;
}

class CommonScreens : public PanelTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(CommonScreens, PanelsStandAtTheirFirstPlaces)
{
    const ScreenCase &c = GetParam();
    const QRectF screen(QPointF(0, 0), QSizeF(c.screen));
    // The strip's real size, standing where the strip puts itself.
    StripOnScreen strip(c.rightToLeft ? AppLanguage::persian : AppLanguage::english);
    const QSizeF barSize(strip.item->strip()->size());
    const double barX = c.rightToLeft ? 24 : screen.width() - 24 - barSize.width();
    const QRectF bar(QPointF(barX, screen.height() - barSize.height()), barSize);
    const QList<QRectF> bars = c.strip ? QList<QRectF>{bar} : QList<QRectF>{};

    const QRectF usable = PanelPlacement::clearOf(screen, bars);
    const QSizeF timerSize(580, 86);
    const QSizeF quickSize(600, 88);
    const QRectF timerRect(FloatingTimer::firstPlace(usable, timerSize), timerSize);
    const QRectF quickRect(QuickThoughtPanel::firstPlace(usable, quickSize), quickSize);

    for (const QRectF &r : {timerRect, quickRect}) {
        EXPECT_TRUE(screen.contains(r)) << c.name;
        if (c.strip) {
            EXPECT_FALSE(r.intersects(bar)) << c.name;
        }
    }
    // The same corner margins, under the strip or under the screen's edge.
    const double top = c.strip ? bar.y() : screen.y() + screen.height();
    EXPECT_EQ(top - (timerRect.y() + timerRect.height()), 16);
    EXPECT_EQ(timerRect.x() - screen.x(), 24);
    // The thought panel's bottom edge 120 above the usable area's middle.
    EXPECT_EQ(quickRect.y(), usable.center().y() + 120);

    // A picture of the first places, the strip and the panels as they draw themselves.
    if (screenshots::directory().isEmpty())
        return;
    QImage desktop(c.screen, QImage::Format_RGB32);
    desktop.fill(QColor(0x3a, 0x4a, 0x5a));
    QPainter p(&desktop);
    const auto drawAt = [&](QWidget *w, const QRectF &plane) {
        p.drawPixmap(QPointF(plane.x(), screen.height() - plane.y() - plane.height()), w->grab());
    };
    FloatingTimer shownTimer(
        *engine, stack, [] {}, clock, *settings, windows);
    startSession(minutesPlan({{SegmentKind::work, 25}}));
    shownTimer.setVisible(true);
    QuickThoughtPanel quick(*data, stack, *settings, windows);
    quick.show();
    settle();
    if (c.strip)
        drawAt(strip.item->strip(), bar);
    drawAt(shownTimer.window(), timerRect);
    drawAt(quick.window(), quickRect);
    p.end();
    quick.close();
    screenshots::keep(desktop, QDir(screenshots::directory())
                                   .filePath(QStringLiteral("panels-first-places-") + QString::fromLatin1(c.name)
                                             + QStringLiteral(".png")));
}

std::vector<ScreenCase> commonScreens()
{
    std::vector<ScreenCase> out;
    const std::pair<const char *, QSize> sizes[] = {{"1280x720", QSize(1280, 720)},
                                                    {"1366x768", QSize(1366, 768)},
                                                    {"1920x1080", QSize(1920, 1080)},
                                                    {"1024x600", QSize(1024, 600)}};
    static std::vector<std::string> names;
    for (const auto &[size, extent] : sizes)
        for (const bool rtl : {true, false})
            for (const bool strip : {true, false}) {
                names.push_back(std::string(size) + (rtl ? "_fa" : "_en") + (strip ? "_strip" : "_tray"));
                out.push_back({nullptr, extent, rtl, strip});
            }
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i].name = names[i].c_str();
    return out;
}

INSTANTIATE_TEST_SUITE_P(Cases, CommonScreens, ::testing::ValuesIn(commonScreens()),
                         [](const auto &info) { return std::string(info.param.name); });

// The first places by the rules' own numbers, turned into the window system's axis (y down):
// the timer's top-left 24 in from the left of the first screen's usable area and 16 below
// its top; the thought panel centred, its bottom edge 120 above the area's middle. On one
// screen and with the first screen beside or below another.
struct FirstPlaceCase {
    const char *name;
    QRectF primary;     // the first screen's frame
    QRectF usable;      // its usable area
    QPointF timerPlane; // the timer's origin in the placement plane
    QPointF timer;      // its top-left on the screen
    QPointF quick;      // the thought panel's top-left on the screen
};
void PrintTo(const FirstPlaceCase &c, std::ostream *os)
{
    *os << c.name;
}

class FirstPlaces : public ::testing::TestWithParam<FirstPlaceCase> {};

TEST_P(FirstPlaces, StandAtTheTopLeftAndAboveTheMiddle)
{
    const FirstPlaceCase &c = GetParam();
    const QRectF plane = PanelPlacement::fromScreen(c.usable, c.primary);
    const QSizeF timerSize(FloatingTimerView::kWidth, FloatingTimerView::kHeight);
    const QPointF timerOrigin = FloatingTimer::firstPlace(plane, timerSize);
    EXPECT_EQ(timerOrigin, c.timerPlane);
    EXPECT_EQ(PanelPlacement::toScreenOrigin(timerOrigin, timerSize, c.primary), c.timer);

    const QSizeF quickSize(QuickThoughtView::kWidth, QuickThoughtView::kHeight);
    const QPointF quick =
        PanelPlacement::toScreenOrigin(QuickThoughtPanel::firstPlace(plane, quickSize), quickSize, c.primary);
    EXPECT_EQ(quick, c.quick);
    // Said the other way round: its bottom edge 120 above the middle, its middle on the area's.
    EXPECT_EQ(quick.y() + quickSize.height(), c.usable.center().y() - 120);
    EXPECT_EQ(quick.x() + quickSize.width() / 2, c.usable.center().x());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstPlaces,
    ::testing::Values(
        // A bar of 38 at the top and 70 at the bottom: in the plane the area is at (0, 70),
        // 1512 x 874, and the timer's origin (24, 842), as 944 - 86 - 16 = 842.
        FirstPlaceCase{"barsAboveAndBelow", QRectF(0, 0, 1512, 982), QRectF(0, 38, 1512, 874), QPointF(24, 842),
                       QPointF(24, 54), QPointF(456, 267)},
        // A dock of 64 at the left: in the plane the area is at (64, 0), 1448 x 944, and the
        // timer's origin (88, 842).
        FirstPlaceCase{"dockAtTheLeft", QRectF(0, 0, 1512, 982), QRectF(64, 38, 1448, 944), QPointF(88, 842),
                       QPointF(88, 54), QPointF(488, 302)},
        FirstPlaceCase{"wholeLaptopScreen", QRectF(0, 0, 1280, 720), QRectF(0, 0, 1280, 720), QPointF(24, 618),
                       QPointF(24, 16), QPointF(340, 152)},
        // The first screen right of another one that starts at the virtual origin.
        FirstPlaceCase{"rightOfAnotherScreen", QRectF(1920, 0, 1280, 720), QRectF(1920, 0, 1280, 720), QPointF(24, 618),
                       QPointF(1944, 16), QPointF(2260, 152)},
        // The first screen below another one, with a panel of 32 along its top.
        FirstPlaceCase{"belowAnotherScreen", QRectF(0, 1080, 1366, 768), QRectF(0, 1112, 1366, 736), QPointF(24, 634),
                       QPointF(24, 1128), QPointF(383, 1272)}),
    [](const auto &info) { return std::string(info.param.name); });

// On the three screens, the panels themselves stand at those places on the first screen,
// whatever else is shown: a window over the whole screen, the backdrop, the other panel.
TEST_F(MovablePanelTest, NothingShownMovesAFirstPlace)
{
    startSession(minutesPlan({{SegmentKind::work, 25}}));
    QWidget window;
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.show();
    const fakes::FakeMotionSetting lessMotion{true};
    BackdropWindows backdrop(
        *engine, *data, [] {}, clock, lessMotion, windows);
    backdrop.setVisible(true);
    timer.setVisible(true);
    QuickThoughtPanel quick(*data, stack, *settings, windows);
    quick.show();
    settle();
    EXPECT_EQ(panel()->pos(), QPoint(24, 16));
    EXPECT_EQ(panel()->size(), QSize(580, 86));
    // 1512 / 2 - 300 = 456; 982 / 2 - 120 - 88 = 283.
    EXPECT_EQ(quick.window()->pos(), QPoint(456, 283));
    // Windows coming and going move nothing either.
    window.move(200, 100);
    window.hide();
    backdrop.setVisible(false);
    settle();
    EXPECT_EQ(panel()->pos(), QPoint(24, 16));
    EXPECT_EQ(quick.window()->pos(), QPoint(456, 283));
    quick.close();
}

// One form, 580 x 86, in every language and beside anything; a form stored under
// "panelForm." by an earlier version is read past, and a remembered place still wins.
TEST_F(MovablePanelTest, TheTimerKeepsOneFormAndARememberedPlaceWins)
{
    const QString arrangement = panel()->placeKey().mid(QStringLiteral("panelPlace.floatingTimer.").size());
    settings->setValue(QStringLiteral("panelForm.floatingTimer.") + arrangement, QStringLiteral("compact"));
    startSession(minutesPlan({{SegmentKind::work, 25}}), QStringLiteral("Literaturrecherche für das Seminar"));
    for (const AppLanguage language : appLanguage::allCases()) {
        screenshots::applyLook(language, ColorTheme::dusk);
        timer.setVisible(false);
        timer.setVisible(true);
        settle();
        EXPECT_EQ(panel()->size(), QSize(580, 86));
        EXPECT_EQ(timer.view()->size(), QSize(580, 86));
        EXPECT_EQ(panel()->pos(), QPoint(24, 16));
        // Both buttons keep their words.
        EXPECT_FALSE(timer.view()->writeButton()->label().isEmpty());
        EXPECT_EQ(timer.view()->endButton()->label(), AppStrings::current().floatingEndSession);
    }
    screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
    dragTo(panel(), QPointF(10, 10), QPoint(700, 500));
    timer.setVisible(false);
    panel()->move(0, 0);
    timer.setVisible(true);
    EXPECT_EQ(panel()->pos(), QPoint(700, 500));
}

// The first places over the backdrop on the common laptop and desktop screens, with pictures
// of the backdrop and the panels as they stand.
struct BackdropScreenCase {
    const char *name;
    QSize screen;
    AppLanguage language;
    ColorTheme theme;
};
void PrintTo(const BackdropScreenCase &c, std::ostream *os)
{
    *os << c.name;
}

class OverTheBackdrop : public PanelTest, public ::testing::WithParamInterface<BackdropScreenCase> {};

TEST_P(OverTheBackdrop, PanelsStandAtTheirFirstPlaces)
{
    const BackdropScreenCase &c = GetParam();
    screenshots::applyLook(c.language, c.theme);
    startSession(minutesPlan({{SegmentKind::work, 25}}), QStringLiteral("Finish chapter two of the thesis"));
    tickAt(12 * 60);
    const QRect frame(QPoint(0, 0), c.screen);
    BackdropPanel screen(frame);
    auto *view = new BackdropView(
        *engine, *data, motion, OverlayScale::forScreenHeight(frame.height()), [] {}, &screen);
    screen.setView(view);
    AppLayout::apply(&screen);
    view->refresh(clock.now());
    screen.show();
    settle();
    ASSERT_EQ(screen.geometry(), frame);

    const QRectF plane(QPointF(0, 0), QSizeF(c.screen));
    const QSizeF timerSize(FloatingTimerView::kWidth, FloatingTimerView::kHeight);
    const QSizeF quickSize(QuickThoughtView::kWidth, QuickThoughtView::kHeight);
    const QRectF timerRect(FloatingTimer::firstPlace(plane, timerSize), timerSize);
    const QRectF quickRect(QuickThoughtPanel::firstPlace(plane, quickSize), quickSize);
    const QPointF timerTop = PanelPlacement::toScreenOrigin(timerRect.topLeft(), timerSize, plane);
    EXPECT_EQ(timerTop, QPointF(24, 16)) << c.name;
    const QPointF quickTop = PanelPlacement::toScreenOrigin(quickRect.topLeft(), quickSize, plane);
    EXPECT_EQ(quickTop.y() + quickSize.height(), c.screen.height() / 2.0 - 120) << c.name;

    if (screenshots::directory().isEmpty())
        return;
    FloatingTimer shownTimer(
        *engine, stack, [] {}, clock, *settings, windows);
    shownTimer.setVisible(true);
    QuickThoughtPanel quick(*data, stack, *settings, windows);
    quick.show();
    settle();
    QImage desktop = screen.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QPainter p(&desktop);
    if (view->isWindow())
        p.drawPixmap(view->mapTo(&screen, QPoint(0, 0)), view->grab());
    p.drawPixmap(timerTop, shownTimer.window()->grab());
    p.drawPixmap(quickTop, quick.window()->grab());
    p.end();
    quick.close();
    screenshots::keep(desktop, QDir(screenshots::directory())
                                   .filePath(QStringLiteral("panels-over-backdrop-") + QString::fromLatin1(c.name)
                                             + QStringLiteral(".png")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OverTheBackdrop,
    ::testing::Values(
        BackdropScreenCase{"1280x720_fa_dusk", QSize(1280, 720), AppLanguage::persian, ColorTheme::dusk},
        BackdropScreenCase{"1280x720_en_dawn", QSize(1280, 720), AppLanguage::english, ColorTheme::dawn},
        BackdropScreenCase{"1280x720_de_aurora", QSize(1280, 720), AppLanguage::german, ColorTheme::aurora},
        BackdropScreenCase{"1366x768_de_dawn", QSize(1366, 768), AppLanguage::german, ColorTheme::dawn},
        BackdropScreenCase{"1366x768_fa_dawn", QSize(1366, 768), AppLanguage::persian, ColorTheme::dawn},
        BackdropScreenCase{"1366x768_en_dusk", QSize(1366, 768), AppLanguage::english, ColorTheme::dusk},
        BackdropScreenCase{"1920x1080_de_dawn", QSize(1920, 1080), AppLanguage::german, ColorTheme::dawn},
        BackdropScreenCase{"1920x1080_en_dusk", QSize(1920, 1080), AppLanguage::english, ColorTheme::dusk}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace panels_test
