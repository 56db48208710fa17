/*
 * Pins down the geometry and the text forms behind a panel's remembered place: a key for a set of
 * screens, a saved point fitted onto a screen, points written and read as text, and an area
 * cleared of bars. Tables of rows drive the parameterised suites, while single tests cover the
 * written form and the conversion between screen coordinates and the plane. In the plane y grows
 * upward from the primary screen's bottom left and a panel is placed by its bottom-left corner; on
 * screen y grows downward and the top left counts. The two screens and the panel size defined
 * first are shared throughout.
 */
#include "core/panel_placement.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>

namespace {

const QRectF S1(0, 0, 1512, 982);
// Stands directly right of S1 with the tops level: -98 + 1080 = 982. Its bottom therefore lies
// below the zero line, which brings a negative y into the cases.
const QRectF S2(1512, -98, 1920, 1080);
const QSizeF timer(580, 86);

struct KeyCase {
    // Used unchanged as the test's name, so it may hold only letters, digits and underscores and
    // must be unique in its suite.
    const char *name;
    QList<QRectF> screens;
    const char *key;
};
void PrintTo(const KeyCase &c, std::ostream *os)
{
    *os << c.name;
}

class ArrangementKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ArrangementKeys, NameTheArrangement)
{
    EXPECT_EQ(PanelPlacement::arrangementKey(GetParam().screens), QString::fromLatin1(GetParam().key));
}

// Each frame gives "x,y,width,height" with fractions cut off, and the pieces are put in text
// order, so listing the same screens differently yields the same key. Text order puts "2312"
// before "800", and "-1," before "-10" because a comma sorts ahead of a digit. Equal frames are
// both kept, and no screens give an empty key.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrangementKeys,
    ::testing::Values(
        KeyCase{"twoScreens", {S1, S2}, "0,0,1512,982;1512,-98,1920,1080"},
        KeyCase{"twoScreensOtherOrder", {S2, S1}, "0,0,1512,982;1512,-98,1920,1080"},
        KeyCase{"oneScreen", {S1}, "0,0,1512,982"}, KeyCase{"noScreen", {}, ""},
        KeyCase{"fractionsTruncateTowardZero", {QRectF(-1440.6, 900.4, 1440, 900)}, "-1440,900,1440,900"},
        KeyCase{"negativeBelowOneIsZero", {QRectF(-0.4, 0, 10, 10)}, "0,0,10,10"},
        KeyCase{"textOrderNotNumbers",
                {QRectF(0, 0, 800, 600), QRectF(800, 0, 1512, 982), QRectF(2312, 0, 1920, 1080)},
                "0,0,800,600;2312,0,1920,1080;800,0,1512,982"},
        KeyCase{"commaBeforeDigit", {QRectF(-10, 0, 10, 10), QRectF(-1, 0, 10, 10)}, "-1,0,10,10;-10,0,10,10"},
        KeyCase{"sameFrameTwice", {QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080)}, "0,0,1920,1080;0,0,1920,1080"},
        // A frame the window system would never give still yields a key.
        KeyCase{"notFinite", {QRectF(std::numeric_limits<double>::quiet_NaN(), 0, 10, 10)}, "0,0,10,10"}),
    [](const auto &info) { return std::string(info.param.name); });

struct FitCase {
    const char *name;
    QPointF saved;
    QSizeF size;
    QList<QRectF> screens;
    // Empty when the panel would overlap none of the screens, which is different from an origin of
    // (0, 0).
    std::optional<QPointF> expected;
};
void PrintTo(const FitCase &c, std::ostream *os)
{
    *os << c.name;
}

class Fitting : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fitting, FitsOntoTheScreenHoldingMost)
{
    const FitCase &c = GetParam();
    const std::optional<QPointF> got = PanelPlacement::origin(c.saved, c.size, c.screens);
    // Has to be an ASSERT: if only one side held a value, going on would dereference an empty
    // optional.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
        EXPECT_DOUBLE_EQ(got->x(), c.expected->x());
        EXPECT_DOUBLE_EQ(got->y(), c.expected->y());
    }
}

// From x = 1400 a panel 580 wide has 112 on S1 and 468 on S2, so it moves to 1512. From 1222 it
// has 290 on each and the screen listed first wins, giving 1512 - 580 = 932 on S1. At y = 950 the
// top would reach 1036, so it drops to 982 - 86 = 896. A panel larger than its screen is aligned
// to the right and top edges: 500 - 600 = -100 and 300 - 400 = -100.
INSTANTIATE_TEST_SUITE_P(
    Cases, Fitting,
    ::testing::Values(
        FitCase{"mostOnSecond", {1400, 500}, timer, {S1, S2}, QPointF(1512, 500)},
        FitCase{"tieKeepsFirstListed", {1222, 500}, timer, {S1, S2}, QPointF(932, 500)},
        FitCase{"tieOtherOrder", {1222, 500}, timer, {S2, S1}, QPointF(1512, 500)},
        FitCase{"pushedDownFromTop", {1400, 950}, timer, {S1, S2}, QPointF(1512, 896)},
        FitCase{"pushedUpAndRight", {-300, -40}, timer, {S1, S2}, QPointF(0, 0)},
        FitCase{"insideKeptExactly", {100.5, 200.25}, timer, {S1, S2}, QPointF(100.5, 200.25)},
        FitCase{"farAway", {5000, 5000}, timer, {S1, S2}, std::nullopt},
        FitCase{"onlyTouchingEdge", {-580, 100}, timer, {S1, S2}, std::nullopt},
        FitCase{"largerThanScreen", {-50, -20}, QSizeF(600, 400), {QRectF(0, 0, 500, 300)}, QPointF(-100, -100)},
        FitCase{"emptySize", {100, 100}, QSizeF(0, 0), {S1}, std::nullopt},
        FitCase{"noScreens", {100, 100}, timer, {}, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

struct TextCase {
    const char *name;
    const char *text;
    QPointF expected;
};
void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << c.name;
}

class StoredText : public ::testing::TestWithParam<TextCase> {};

TEST_P(StoredText, ReadsOrFallsBackToZero)
{
    EXPECT_EQ(PanelPlacement::pointFromText(QString::fromLatin1(GetParam().text)), GetParam().expected);
}

// Text is taken whole or not at all: "{200}" gives (0, 0), not (200, 0), and anything after the
// closing brace spoils it. Numbers that are finite but far too large for a screen are refused too.
// The caller cannot tell a refusal from a stored "{0, 0}".
INSTANTIATE_TEST_SUITE_P(Cases, StoredText,
                         ::testing::Values(TextCase{"plain", "{200, 640}", QPointF(200, 640)},
                                           TextCase{"fractionsAndSigns", "{-12.5, 3e2}", QPointF(-12.5, 300)},
                                           TextCase{"noNumber", "abc", QPointF()}, TextCase{"empty", "", QPointF()},
                                           TextCase{"oneNumber", "{200}", QPointF()},
                                           TextCase{"notFinite", "{nan, 4}", QPointF()},
                                           TextCase{"infinite", "{1e400, 4}", QPointF()},
                                           TextCase{"absurd", "{1e300, 4}", QPointF()},
                                           TextCase{"pastAnyScreen", "{2000001, 4}", QPointF()},
                                           TextCase{"trailingJunk", "{1, 2} and more", QPointF()}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(StoredText, WrittenFormReadsBack)
{
    EXPECT_EQ(PanelPlacement::pointText(QPointF(200, 640)), QStringLiteral("{200, 640}"));
    // -0.1 has no exact binary form, so this also requires the short spelling instead of a long
    // run of digits.
    EXPECT_EQ(PanelPlacement::pointText(QPointF(100.5, -0.1)), QStringLiteral("{100.5, -0.1}"));
    EXPECT_EQ(PanelPlacement::pointFromText(PanelPlacement::pointText(QPointF(932.25, 7))), QPointF(932.25, 7));
}

TEST(ScreenCoordinates, PrimaryBottomLeftIsTheZeroPoint)
{
    // A 1512 x 982 primary screen and a second one to its right, 98 lower.
    const QRectF primary(0, 0, 1512, 982);
    EXPECT_EQ(PanelPlacement::fromScreen(primary, primary), S1);
    // The y axis is flipped about the primary's bottom edge: 982 - (0 + 1080) = -98.
    EXPECT_EQ(PanelPlacement::fromScreen(QRectF(1512, 0, 1920, 1080), primary), S2);
    // A panel whose top-left sits at (200, 256) on screen stands at (200, 640) in the plane.
    EXPECT_EQ(PanelPlacement::fromScreenOrigin(QPointF(200, 256), timer, primary), QPointF(200, 640));
    // The panel's height enters because the corner changes along with the axis: 982 - 640 - 86 =
    // 256.
    EXPECT_EQ(PanelPlacement::toScreenOrigin(QPointF(200, 640), timer, primary), QPointF(200, 256));
}

TEST(ScreenCoordinates, PrimaryNotAtTheVirtualOrigin)
{
    // The primary screen stands right of another one on the X server's virtual screen.
    const QRectF primary(1920, 100, 1512, 982);
    EXPECT_EQ(PanelPlacement::fromScreen(primary, primary), S1);
    // The primary's own offset must be taken out first. Its bottom edge is at 100 + 982 = 1082, so
    // the other screen's bottom lands at 1082 - 1080 = 2 and its left edge at 0 - 1920.
    EXPECT_EQ(PanelPlacement::fromScreen(QRectF(0, 0, 1920, 1080), primary), QRectF(-1920, 2, 1920, 1080));
    const QPointF plane(24, 847);
    // There and back must cancel out: y = 847 becomes 1082 - 847 - 86 = 149 on screen, and 1082 -
    // 149 - 86 is 847 again.
    EXPECT_EQ(PanelPlacement::fromScreenOrigin(PanelPlacement::toScreenOrigin(plane, timer, primary), timer, primary),
              plane);
}

} // namespace

namespace {

// A bar 24 high across part of the top of S1, as a status strip stands.
const QRectF topBar(24, 958, 120, 24);

// Area, bars and result are all in the plane, so a bar at the top has the large y.
struct ClearCase {
    const char *name;
    QRectF area;
    QList<QRectF> bars;
    QRectF expected;
};
void PrintTo(const ClearCase &c, std::ostream *os)
{
    *os << c.name;
}

class ClearOfBars : public ::testing::TestWithParam<ClearCase> {};

TEST_P(ClearOfBars, TakeOutABandOfTheFullWidth)
{
    EXPECT_EQ(PanelPlacement::clearOf(GetParam().area, GetParam().bars), GetParam().expected);
}

// However narrow the bar, the whole width is given up on the side where it stands. A bar from 958
// to 982 leaves a height of 958; one from 0 to 30 lifts the bottom to 30 and leaves 982 - 30 =
// 952. Bars that do not overlap the area, or merely share an edge with it, change nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClearOfBars,
    ::testing::Values(
        ClearCase{"noBar", S1, {}, S1}, ClearCase{"barAtTheTopLeft", S1, {topBar}, QRectF(0, 0, 1512, 958)},
        ClearCase{"barAtTheTopRight", S1, {QRectF(1368, 958, 120, 24)}, QRectF(0, 0, 1512, 958)},
        // Below a menu bar the desktop already left out.
        ClearCase{"barInsideTheTop", QRectF(0, 0, 1512, 949), {QRectF(24, 925, 120, 24)}, QRectF(0, 0, 1512, 925)},
        ClearCase{"barAtTheBottom", S1, {QRectF(600, 0, 300, 30)}, QRectF(0, 30, 1512, 952)},
        ClearCase{"barOnAnotherScreen", S2, {topBar}, S2},
        ClearCase{"barOnlyTouchingTheEdge", S1, {QRectF(24, 982, 120, 24)}, S1}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
