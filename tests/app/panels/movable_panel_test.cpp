// Remembered places of the floating panels across three screens.
#include "app/panels/backdrop_view.h"
#include "app/panels/backdrop_windows.h"
#include "app/panels/floating_timer.h"
#include "app/panels/floating_timer_view.h"
#include "app/panels/movable_panel.h"
#include "app/panels/panel_parts.h"
#include "app/panels/panel_stack.h"
#include "app/panels/quick_thought_panel.h"
#include "app/ui/analog_clock.h"
#include "app/ui/app_layout.h"
#include "app/ui/kept_in_sight.h"
#include "app/ui/quiet_link_style.h"
#include "app/ui/theme.h"
#include "core/panel_placement.h"
#include "platform/linux/status_item.h"
#include "tests/app/panels/panel_fixture.h"

#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPainter>

#include <QGuiApplication>
#include <QMouseEvent>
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
    MovablePanelTest() : timer(*engine, stack, [] {}, clock, *settings, windows) {}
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
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(900, 900), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(panel(), &move);
    EXPECT_EQ(panel()->pos(), QPoint(24, 16));
}

struct StoredCase {
    const char *name;
    QVariant stored;
    QPoint expected;
};
void PrintTo(const StoredCase &c, std::ostream *os) { *os << c.name; }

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

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredPlaces,
    ::testing::Values(
        // Unreadable text is the zero point: the primary screen's bottom-left corner.
        StoredCase{"noNumber", QStringLiteral("abc"), QPoint(0, 896)},
        StoredCase{"notFinite", QStringLiteral("{nan, inf}"), QPoint(0, 896)},
        StoredCase{"absurd", QStringLiteral("{1e300, -1e300}"), QPoint(0, 896)},
        StoredCase{"notText", QVariant(QStringList{QStringLiteral("1"), QStringLiteral("2")}), QPoint(0, 896)},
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

// Each stack places, raises and keeps clear of for its own panels only: a second timer
// stands apart from the first in the same stack and at the very same first place in another,
// and a window the other stack keeps clear of moves none of this stack's panels.
TEST_F(MovablePanelTest, AStackSeesNothingOfAnotherStacksPanelsOrWindows)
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
        FloatingTimer second(*engine, secondStack, [] {}, clock, *settings, windows);
        int raisedHere = 0;
        const QMetaObject::Connection counting =
            QObject::connect(&stack, &PanelStack::raised, [&raisedHere] { ++raisedHere; });
        second.setVisible(true);
        EXPECT_EQ(raisedHere, c.sameStack ? 1 : 0);
        QObject::disconnect(counting);
        EXPECT_EQ(stack.panels().contains(second.panel()), c.sameStack);
        if (c.sameStack) {
            EXPECT_FALSE(second.panel()->frameGeometry().intersects(first));
        } else {
            EXPECT_EQ(second.panel()->frameGeometry(), first);
            EXPECT_EQ(other.panels(), QList<MovablePanel *>{second.panel()});
            // A window over both first places, kept clear of by the other stack only.
            QWidget window;
            window.setGeometry(0, 0, 700, 300);
            other.keepClearOfMainWindow(&window);
            window.show();
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return !second.panel()->frameGeometry().intersects(window.frameGeometry()); }, 5000));
            EXPECT_EQ(panel()->frameGeometry(), first);
        }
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

// Two rectangles at least `gap` apart (touching counts as apart for gap 0).
bool apart(const QRectF &a, const QRectF &b, double gap)
{
    return !a.intersects(b.adjusted(-gap + 0.5, -gap + 0.5, gap - 0.5, gap - 0.5));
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
void PrintTo(const DirectionCase &c, std::ostream *os) { *os << c.name; }

class BesideTheStrip : public MovablePanelTest, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(BesideTheStrip, PanelsStandClearOfItAndOfEachOther)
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
        EXPECT_TRUE(apart(r, bar, MovablePanel::kGap));
    }
    EXPECT_TRUE(apart(timerRect, quickRect, MovablePanel::kGap));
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
void PrintTo(const ScreenCase &c, std::ostream *os) { *os << c.name; }

class CommonScreens : public PanelTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(CommonScreens, PanelsFitClearOfTheStripAndOfEachOther)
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
    const QRectF quickRect(PanelPlacement::apart(QuickThoughtPanel::firstPlace(usable, quickSize), quickSize, usable,
                                                 {timerRect}, MovablePanel::kGap),
                           quickSize);

    for (const QRectF &r : {timerRect, quickRect}) {
        EXPECT_TRUE(screen.contains(r)) << c.name;
        if (c.strip)
            EXPECT_TRUE(apart(r, bar, MovablePanel::kGap));
    }
    EXPECT_TRUE(apart(timerRect, quickRect, MovablePanel::kGap));
    // The same corner margins, under the strip or under the screen's edge.
    const double top = c.strip ? bar.y() : screen.y() + screen.height();
    EXPECT_EQ(top - (timerRect.y() + timerRect.height()), 16);
    EXPECT_EQ(timerRect.x() - screen.x(), 24);

    // A picture of the first places, the strip and the panels as they draw themselves.
    if (screenshots::directory().isEmpty())
        return;
    QImage desktop(c.screen, QImage::Format_RGB32);
    desktop.fill(QColor(0x3a, 0x4a, 0x5a));
    QPainter p(&desktop);
    const auto drawAt = [&](QWidget *w, const QRectF &plane) {
        p.drawPixmap(QPointF(plane.x(), screen.height() - plane.y() - plane.height()), w->grab());
    };
    FloatingTimer shownTimer(*engine, stack, [] {}, clock, *settings, windows);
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
    screenshots::keep(desktop, QDir(screenshots::directory()).filePath(QStringLiteral("panels-first-places-")
                                                                       + QString::fromLatin1(c.name) + QStringLiteral(".png")));
}

std::vector<ScreenCase> commonScreens()
{
    std::vector<ScreenCase> out;
    const std::pair<const char *, QSize> sizes[] = {
        {"1280x720", QSize(1280, 720)}, {"1366x768", QSize(1366, 768)}, {"1920x1080", QSize(1920, 1080)},
        // Short enough for the two first places to meet.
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

// The backdrop's column stays in sight: the first places of the timer and the thought panel
// keep clear of the clock, its values, the quote's room, the goal and the buttons while the
// backdrop shows, and come back when it goes. A place the user chose stays.
TEST_F(MovablePanelTest, FirstPlacesKeepTheBackdropsColumnInSightAndChosenPlacesStay)
{
    startSession(minutesPlan({{SegmentKind::work, 25}}));
    timer.setVisible(true);
    settle();
    const QPoint corner = panel()->pos();
    BackdropWindows backdrop(*engine, *data, stack, [] {}, clock, windows, [] { return true; });
    backdrop.setVisible(true);
    settle();
    const BackdropView *view = qobject_cast<BackdropPanel *>(backdrop.windows().first().data())->view();
    const QList<QRect> column = view->keepClearAreas();
    ASSERT_GE(column.size(), 5);
    const QRect face(view->clock()->mapToGlobal(QPoint(0, 0)), view->clock()->size());
    ASSERT_TRUE(column.contains(face));
    QuickThoughtPanel quick(*data, stack, *settings, windows);
    quick.show();
    settle();
    for (QWidget *w : {static_cast<QWidget *>(panel()), quick.window()}) {
        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(w->frameGeometry()));
        for (const QRect &r : column)
            EXPECT_TRUE(apart(w->frameGeometry(), r, MovablePanel::kGap))
                << w->objectName().toStdString() << " meets " << r.x() << "," << r.y() << " " << r.width() << "x"
                << r.height();
    }
    EXPECT_TRUE(apart(panel()->frameGeometry(), quick.window()->frameGeometry(), MovablePanel::kGap));
    quick.close();

    backdrop.setVisible(false);
    settle();
    EXPECT_EQ(panel()->pos(), corner);

    // Put over the clock by hand: it stays there when the backdrop comes.
    dragTo(panel(), QPointF(10, 10), face.topLeft());
    backdrop.setVisible(true);
    settle();
    EXPECT_EQ(panel()->pos(), face.topLeft());
}

struct MainWindowCase {
    const char *name;
    QRect window; // on the 1512 x 982 primary screen
    bool maximised;
    QPoint movedTo; // where the window goes next
    bool compact;   // the timer's form beside it
};
void PrintTo(const MainWindowCase &c, std::ostream *os) { *os << c.name; }

class BesideTheMainWindow : public MovablePanelTest, public ::testing::WithParamInterface<MainWindowCase> {};

// The floating panels' first places keep clear of the main window while it is shown, 16 from
// its frame and from the screen's edges, and follow it when it moves; over a window that
// leaves no room (maximised) they keep clear of its title bar and first lines, its foot and
// its rail of tabs.
// When it goes they come back; a place the user chose stays.
TEST_P(BesideTheMainWindow, FirstPlacesKeepClearOfIt)
{
    const MainWindowCase &c = GetParam();
    timer.setVisible(true);
    settle();
    const QPoint corner = panel()->pos();
    QWidget window;
    window.setGeometry(c.window);
    auto *rail = new QWidget(&window);
    rail->setObjectName(QStringLiteral("tabRail"));
    rail->setGeometry(14, 14, 96, window.height() - 28);
    stack.keepClearOfMainWindow(&window);
    window.show();
    settle();
    QuickThoughtPanel quick(*data, stack, *settings, windows);
    quick.show();
    settle();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const auto expectClear = [&](const char *when) {
        const QRect head(window.frameGeometry().topLeft(),
                         QSize(window.frameGeometry().width(),
                               window.geometry().top() - window.frameGeometry().top() + PanelStack::kMainWindowHead));
        const QRect railRect(rail->mapToGlobal(QPoint(0, 0)), rail->size());
        const QRect foot(window.frameGeometry().left(), window.frameGeometry().bottom() + 1 - PanelStack::kMainWindowFoot,
                         window.frameGeometry().width(), PanelStack::kMainWindowFoot);
        for (QWidget *w : {static_cast<QWidget *>(panel()), quick.window()}) {
            const QRect r = w->frameGeometry();
            EXPECT_TRUE(screen.adjusted(16, 16, -16, -16).contains(r)) << w->objectName().toStdString() << " " << when;
            for (const QRect &keep : c.maximised ? QList<QRect>{head, foot, railRect} : QList<QRect>{window.frameGeometry()})
                EXPECT_TRUE(apart(r, keep, MovablePanel::kGap))
                    << w->objectName().toStdString() << " at " << r.x() << "," << r.y() << " " << when;
        }
        EXPECT_TRUE(apart(panel()->frameGeometry(), quick.window()->frameGeometry(), MovablePanel::kGap)) << when;
    };
    expectClear("shown");
    EXPECT_EQ(timer.panel()->isCompact(), c.compact);
    window.move(c.movedTo);
    settle();
    expectClear("moved");
    EXPECT_EQ(timer.panel()->isCompact(), c.compact);
    quick.close();
    window.hide();
    settle();
    EXPECT_EQ(panel()->pos(), corner);

    // Put over the window by hand: the place stays when the window comes again, and there
    // the narrow form covers less of the window.
    const QPoint chosen = c.movedTo + QPoint(40, 40);
    dragTo(panel(), QPointF(10, 10), chosen);
    const QString place = settings->value(panel()->placeKey()).toString();
    window.show();
    settle();
    EXPECT_TRUE(panel()->isCompact());
    EXPECT_EQ(panel()->x(), chosen.x());
    EXPECT_EQ(settings->value(panel()->placeKey()).toString(), place);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BesideTheMainWindow,
    ::testing::Values(MainWindowCase{"leftHalf", QRect(0, 0, 700, 900), false, QPoint(812, 0), false},
                      MainWindowCase{"inTheMiddle", QRect(400, 260, 700, 600), false, QPoint(400, 60), false},
                      // Nothing is clear of it: the smaller form covers less of it.
                      MainWindowCase{"maximised", QRect(0, 0, 1512, 982), true, QPoint(0, 0), true}),
    [](const auto &info) { return std::string(info.param.name); });

// A main window with a rail of tabs down its leading side and a session page's headline and
// card, both marked to stay in sight, at the given places in the window.
struct SessionPageWindow {
    QWidget window;
    QWidget *rail = new QWidget(&window);
    QWidget *headline = new QWidget(&window);
    QWidget *card = new QWidget(&window);

    SessionPageWindow(const QRect &frame, const QRect &headlineAt, const QRect &cardAt)
    {
        window.setGeometry(frame);
        rail->setObjectName(QStringLiteral("tabRail"));
        rail->setGeometry(14, 14, 96, frame.height() - 28);
        headline->setGeometry(headlineAt);
        keptInSight::mark(headline);
        card->setGeometry(cardAt);
        keptInSight::mark(card);
    }
};

// Over a maximised main window the first places keep the page's headline and its card in
// sight too, besides the title bar, the foot and the rail, and come to the same places each
// time they are made.
TEST_F(MovablePanelTest, OverAMaximisedWindowThePagesHeadlineAndCardStayInSight)
{
    SessionPageWindow page(QRect(0, 0, 1512, 982), QRect(356, 150, 800, 80), QRect(356, 250, 800, 200));
    QWidget &window = page.window;
    QWidget *rail = page.rail, *headline = page.headline, *card = page.card;
    // Marked but hidden: it counts for nothing.
    auto *hidden = new QWidget(&window);
    hidden->setGeometry(126, 470, 1300, 400);
    keptInSight::mark(hidden);
    hidden->hide();
    stack.keepClearOfMainWindow(&window);
    window.show();
    settle();

    QList<QRect> places;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        timer.setVisible(true);
        QuickThoughtPanel quick(*data, stack, *settings, windows);
        quick.show();
        settle();
        const QRect frame = window.frameGeometry();
        const QRect head(frame.topLeft(), QSize(frame.width(), PanelStack::kMainWindowHead));
        const QRect foot(frame.left(), frame.bottom() + 1 - PanelStack::kMainWindowFoot, frame.width(),
                         PanelStack::kMainWindowFoot);
        for (QWidget *w : {static_cast<QWidget *>(panel()), quick.window()}) {
            const QRect r = w->frameGeometry();
            for (const QRect &keep : {head, foot, QRect(rail->mapToGlobal(QPoint()), rail->size()),
                                      QRect(headline->mapToGlobal(QPoint()), headline->size()),
                                      QRect(card->mapToGlobal(QPoint()), card->size())})
                EXPECT_TRUE(apart(r, keep, MovablePanel::kGap))
                    << w->objectName().toStdString() << " at " << r.x() << "," << r.y() << " meets " << keep.x() << ","
                    << keep.y() << " " << keep.width() << "x" << keep.height();
            places.append(r);
        }
        quick.close();
        timer.setVisible(false);
        settle();
    }
    EXPECT_EQ(places.mid(0, 2), places.mid(2, 2)) << "the same places the second time";
}

// Over a window that leaves no room beside it, how much of the window a place covers decides
// nothing, and what of a backdrop the window hides wholly is out of sight already: the thought
// panel stands centred right below the page's card, not at a side of the window.
TEST_F(MovablePanelTest, OverAWindowWithoutRoomThePanelStandsBelowTheCard)
{
    SessionPageWindow page(QRect(100, 0, 1313, 982), QRect(256, 150, 800, 80), QRect(256, 250, 800, 200));
    QWidget &window = page.window;
    const QWidget *card = page.card;
    stack.keepClearOfMainWindow(&window);
    // A backdrop's thought box right where the panel goes, hidden under the window.
    QWidget backdrop;
    backdrop.setGeometry(0, 0, 1512, 982);
    stack.keepClearOfAreas(&backdrop, [] { return QList<QRect>{QRect(456, 480, 600, 60)}; },
                                   PanelStack::Importance::controls);
    backdrop.show();
    window.show();
    window.raise();
    settle();
    QuickThoughtPanel quick(*data, stack, *settings, windows);
    quick.show();
    settle();
    const QRect r = quick.window()->frameGeometry();
    EXPECT_EQ(r.x(), (1512 - QuickThoughtView::kWidth) / 2);
    EXPECT_EQ(r.top(), window.mapToGlobal(card->geometry().bottomLeft()).y() + 1 + int(MovablePanel::kGap));
    quick.close();
}

// A main window that leaves a narrow margin on each side, as on a laptop's screen: where the
// timer's full form cannot stand clear of it the compact one stands beside it; with room the
// full form stays. At a place the user chose the form is decided again at each placing.
struct NarrowMarginCase {
    const char *name;
    QRect window; // on the 1512 x 982 primary screen
    bool compact;
    QPoint chosen;        // where the user drags the panel
    bool compactThere;    // the form at that place while the window shows
};
void PrintTo(const NarrowMarginCase &c, std::ostream *os) { *os << c.name; }

class BesideANarrowMargin : public MovablePanelTest, public ::testing::WithParamInterface<NarrowMarginCase> {};

TEST_P(BesideANarrowMargin, TheTimerTakesTheFormThatStandsClear)
{
    const NarrowMarginCase &c = GetParam();
    const QSize full(FloatingTimerView::kWidth, FloatingTimerView::kHeight);
    const QSize compact(FloatingTimerView::kCompactWidth, FloatingTimerView::kCompactHeight);
    const QSize expected = c.compact ? compact : full;
    timer.setVisible(true);
    settle();
    const QPoint corner = panel()->pos();
    QWidget window;
    window.setGeometry(c.window);
    stack.keepClearOfMainWindow(&window);
    window.show();
    settle();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const auto expectBeside = [&](const char *when) {
        const QRect r = panel()->frameGeometry();
        EXPECT_EQ(panel()->isCompact(), c.compact) << when;
        EXPECT_EQ(r.size(), expected) << when;
        EXPECT_EQ(timer.view()->size(), expected) << when;
        EXPECT_EQ(timer.view()->isCompact(), c.compact) << when;
        EXPECT_TRUE(screen.adjusted(16, 16, -16, -16).contains(r)) << when << " at " << r.x() << "," << r.y();
        EXPECT_TRUE(apart(r, window.frameGeometry(), MovablePanel::kGap)) << when << " at " << r.x() << "," << r.y();
    };
    expectBeside("shown");
    window.hide();
    settle();
    EXPECT_FALSE(panel()->isCompact());
    EXPECT_EQ(panel()->size(), full);
    EXPECT_EQ(panel()->pos(), corner);
    window.show();
    settle();
    expectBeside("shown again");

    // Dragged while the window shows: the drag keeps the form and stores only the place. Each
    // placing after it decides the form there anew: the full one while the window is away,
    // the compact one again where the full one would cover the window.
    dragTo(panel(), QPointF(10, 10), c.chosen);
    EXPECT_EQ(panel()->size(), expected);
    for (const QString &key : settings->allKeys())
        EXPECT_FALSE(key.startsWith(QStringLiteral("panelForm."))) << key.toStdString();
    const auto onAScreen = [](const QRect &frame) {
        const QList<QScreen *> screens = QGuiApplication::screens();
        return std::any_of(screens.begin(), screens.end(), [&](QScreen *s) { return s->availableGeometry().contains(frame); });
    };
    const auto expectAtThePlace = [&](MovablePanel *placed, bool shown) {
        EXPECT_EQ(placed->isCompact(), shown && c.compactThere) << shown;
        EXPECT_TRUE(onAScreen(placed->frameGeometry())) << shown;
        if (shown && c.compactThere)
            EXPECT_EQ(placed->pos(), c.chosen);
    };
    for (const bool shown : {false, true}) {
        window.setVisible(shown);
        settle();
        expectAtThePlace(panel(), shown);
    }
    // So does a timer made anew, as on the next start, with the window away and shown.
    timer.setVisible(false);
    for (const bool shown : {false, true}) {
        window.setVisible(shown);
        FloatingTimer again(*engine, stack, [] {}, clock, *settings, windows);
        again.setVisible(true);
        settle();
        expectAtThePlace(again.panel(), shown);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BesideANarrowMargin,
    ::testing::Values(NarrowMarginCase{"laptop", QRect(166, 40, 1180, 900), true, QPoint(40, 300), true},
                      // The full form fits there only on the next screen, clear of the window.
                      NarrowMarginCase{"laptopRightOfCentre", QRect(190, 60, 1160, 880), true, QPoint(1380, 500), false},
                      // Room below it for the full form.
                      NarrowMarginCase{"roomBelow", QRect(166, 40, 1180, 780), false, QPoint(300, 860), false}),
    [](const auto &info) { return std::string(info.param.name); });

// Every placing decides again: the window's size and state change the form.
TEST_F(MovablePanelTest, TheFormFollowsTheMainWindow)
{
    timer.setVisible(true);
    QWidget window;
    window.setGeometry(166, 40, 1180, 900);
    stack.keepClearOfMainWindow(&window);
    window.show();
    settle();
    EXPECT_TRUE(panel()->isCompact());
    window.resize(1180, 780);
    settle();
    EXPECT_FALSE(panel()->isCompact());
    EXPECT_TRUE(apart(panel()->frameGeometry(), window.frameGeometry(), MovablePanel::kGap));
    window.resize(1180, 900);
    settle();
    EXPECT_TRUE(panel()->isCompact());
    EXPECT_TRUE(apart(panel()->frameGeometry(), window.frameGeometry(), MovablePanel::kGap));
}

// A form stored beside a place by an earlier version is left unread: at the place the form is
// decided from what the timer would cover there, whatever was stored (or nothing).
TEST_F(MovablePanelTest, AStoredFormIsLeftUnreadAndThePlaceDecidesTheForm)
{
    const QString formKey = QStringLiteral("panelForm.") + panel()->placeKey().mid(QStringLiteral("panelPlace.").size());
    QWidget window;
    window.setGeometry(166, 40, 1180, 900);
    stack.keepClearOfMainWindow(&window);
    for (const char *stored : {"", "compact", "full", "round"}) {
        for (const bool shown : {false, true}) {
            SCOPED_TRACE(std::string("stored \"") + stored + "\", window " + (shown ? "shown" : "away"));
            settings->setValue(panel()->placeKey(), QStringLiteral("{200, 640}"));
            if (*stored)
                settings->setValue(formKey, QString::fromLatin1(stored));
            else
                settings->remove(formKey);
            window.setVisible(shown);
            timer.setVisible(true);
            settle();
            // Over the window the narrow form covers less of it; away from it, the full form.
            EXPECT_EQ(panel()->isCompact(), shown);
            EXPECT_EQ(panel()->size(), shown ? QSize(FloatingTimerView::kCompactWidth, FloatingTimerView::kCompactHeight)
                                             : QSize(FloatingTimerView::kWidth, FloatingTimerView::kHeight));
            // Either form stands on the place's bottom-left corner.
            EXPECT_EQ(panel()->frameGeometry().bottomLeft(), QPoint(200, 341));
            timer.setVisible(false);
            settle();
        }
    }
}

// The first places over the backdrop on the common laptop and desktop screens, by the rules the
// panels use, with pictures of the backdrop and the panels as they stand.
struct BackdropScreenCase {
    const char *name;
    QSize screen;
    AppLanguage language;
    ColorTheme theme;
};
void PrintTo(const BackdropScreenCase &c, std::ostream *os) { *os << c.name; }

class OverTheBackdrop : public PanelTest, public ::testing::WithParamInterface<BackdropScreenCase> {};

TEST_P(OverTheBackdrop, FirstPlacesLeaveTheColumnInSight)
{
    const BackdropScreenCase &c = GetParam();
    screenshots::applyLook(c.language, c.theme);
    startSession(minutesPlan({{SegmentKind::work, 25}}), QStringLiteral("Finish chapter two of the thesis"));
    tickAt(12 * 60);
    const QRect frame(QPoint(0, 0), c.screen);
    BackdropPanel screen(frame);
    auto *view = new BackdropView(*engine, *data, OverlayScale::forScreenHeight(frame.height()), [] {}, &screen);
    screen.setView(view);
    AppLayout::apply(&screen);
    view->refresh(clock.now());
    screen.show();
    settle();
    ASSERT_EQ(screen.geometry(), frame);

    const QRectF plane(QPointF(0, 0), QSizeF(c.screen));
    const auto onPlaneAll = [&](const QList<QRect> &rects) {
        QList<QRectF> out;
        for (const QRect &r : rects)
            out.append(PanelPlacement::fromScreen(QRectF(r.translated(-screen.mapToGlobal(QPoint(0, 0)))), plane));
        return out;
    };
    const QList<QRectF> keep = onPlaneAll(view->keepClearAreas());
    const QList<QRectF> controls = onPlaneAll(view->keepClearFirst());
    const QSizeF timerSize(FloatingTimerView::kWidth, FloatingTimerView::kHeight);
    const QSizeF quickSize(QuickThoughtView::kWidth, QuickThoughtView::kHeight);
    const QRectF timerRect(PanelPlacement::awayFrom(FloatingTimer::firstPlace(plane, timerSize), timerSize, plane,
                                                    {{}, {}, controls, keep}, MovablePanel::kGap, MovablePanel::kGap),
                           timerSize);
    const QPointF quickWanted =
        PanelPlacement::apart(QuickThoughtPanel::firstPlace(plane, quickSize), quickSize, plane, {timerRect}, MovablePanel::kGap);
    const QRectF quickRect(PanelPlacement::awayFrom(quickWanted, quickSize, plane, {{timerRect}, {}, controls, keep},
                                                    MovablePanel::kGap, MovablePanel::kGap),
                           quickSize);

    const QRectF face = PanelPlacement::fromScreen(QRectF(view->clock()->mapTo(&screen, QPoint(0, 0)), view->clock()->size()), plane);
    const auto onPlane = [&](const QWidget *w) {
        return PanelPlacement::fromScreen(QRectF(w->mapTo(&screen, QPoint(0, 0)), w->size()), plane);
    };
    const QRectF box = onPlane(view->writeButton());
    const QRectF end = onPlane(view->endLink());
    for (const QRectF &r : {timerRect, quickRect}) {
        EXPECT_TRUE(plane.contains(r)) << c.name;
        EXPECT_FALSE(r.intersects(face)) << c.name;
        EXPECT_FALSE(r.intersects(box)) << c.name;
        EXPECT_FALSE(r.intersects(end)) << c.name;
    }
    EXPECT_TRUE(apart(timerRect, quickRect, MovablePanel::kGap));

    if (screenshots::directory().isEmpty())
        return;
    FloatingTimer shownTimer(*engine, stack, [] {}, clock, *settings, windows);
    shownTimer.setVisible(true);
    QuickThoughtPanel quick(*data, stack, *settings, windows);
    quick.show();
    settle();
    QImage desktop = screen.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QPainter p(&desktop);
    if (view->isWindow())
        p.drawPixmap(view->mapTo(&screen, QPoint(0, 0)), view->grab());
    const auto drawAt = [&](QWidget *w, const QRectF &at) {
        p.drawPixmap(QPointF(at.x(), plane.height() - at.y() - at.height()), w->grab());
    };
    drawAt(shownTimer.window(), timerRect);
    drawAt(quick.window(), quickRect);
    p.end();
    quick.close();
    screenshots::keep(desktop, QDir(screenshots::directory()).filePath(QStringLiteral("panels-over-backdrop-")
                                                                       + QString::fromLatin1(c.name) + QStringLiteral(".png")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OverTheBackdrop,
    ::testing::Values(BackdropScreenCase{"1280x720_fa_dusk", QSize(1280, 720), AppLanguage::persian, ColorTheme::dusk},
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
