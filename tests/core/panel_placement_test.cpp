#include "core/panel_placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <ostream>

namespace {

const QRectF S1(0, 0, 1512, 982);
const QRectF S2(1512, -98, 1920, 1080);
const QSizeF timer(580, 86);

struct KeyCase {
    const char *name;
    QList<QRectF> screens;
    const char *key;
};
void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

class ArrangementKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ArrangementKeys, NameTheArrangement)
{
    EXPECT_EQ(PanelPlacement::arrangementKey(GetParam().screens), QString::fromLatin1(GetParam().key));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArrangementKeys,
    ::testing::Values(
        KeyCase{"twoScreens", {S1, S2}, "0,0,1512,982;1512,-98,1920,1080"},
        KeyCase{"twoScreensOtherOrder", {S2, S1}, "0,0,1512,982;1512,-98,1920,1080"},
        KeyCase{"oneScreen", {S1}, "0,0,1512,982"},
        KeyCase{"noScreen", {}, ""},
        KeyCase{"fractionsTruncateTowardZero", {QRectF(-1440.6, 900.4, 1440, 900)}, "-1440,900,1440,900"},
        KeyCase{"negativeBelowOneIsZero", {QRectF(-0.4, 0, 10, 10)}, "0,0,10,10"},
        KeyCase{"textOrderNotNumbers",
                {QRectF(0, 0, 800, 600), QRectF(800, 0, 1512, 982), QRectF(2312, 0, 1920, 1080)},
                "0,0,800,600;2312,0,1920,1080;800,0,1512,982"},
        KeyCase{"commaBeforeDigit", {QRectF(-10, 0, 10, 10), QRectF(-1, 0, 10, 10)}, "-1,0,10,10;-10,0,10,10"},
        KeyCase{"sameFrameTwice", {QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080)},
                "0,0,1920,1080;0,0,1920,1080"},
        // A frame the window system would never give still yields a key.
        KeyCase{"notFinite", {QRectF(std::numeric_limits<double>::quiet_NaN(), 0, 10, 10)}, "0,0,10,10"}),
    [](const auto &info) { return std::string(info.param.name); });

struct FitCase {
    const char *name;
    QPointF saved;
    QSizeF size;
    QList<QRectF> screens;
    std::optional<QPointF> expected;
};
void PrintTo(const FitCase &c, std::ostream *os) { *os << c.name; }

class Fitting : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fitting, FitsOntoTheScreenHoldingMost)
{
    const FitCase &c = GetParam();
    const std::optional<QPointF> got = PanelPlacement::origin(c.saved, c.size, c.screens);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
        EXPECT_DOUBLE_EQ(got->x(), c.expected->x());
        EXPECT_DOUBLE_EQ(got->y(), c.expected->y());
    }
}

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
void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }

class StoredText : public ::testing::TestWithParam<TextCase> {};

TEST_P(StoredText, ReadsOrFallsBackToZero)
{
    EXPECT_EQ(PanelPlacement::pointFromText(QString::fromLatin1(GetParam().text)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredText,
    ::testing::Values(TextCase{"plain", "{200, 640}", QPointF(200, 640)},
                      TextCase{"fractionsAndSigns", "{-12.5, 3e2}", QPointF(-12.5, 300)},
                      TextCase{"noNumber", "abc", QPointF()},
                      TextCase{"empty", "", QPointF()},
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
    EXPECT_EQ(PanelPlacement::pointText(QPointF(100.5, -0.1)), QStringLiteral("{100.5, -0.1}"));
    EXPECT_EQ(PanelPlacement::pointFromText(PanelPlacement::pointText(QPointF(932.25, 7))), QPointF(932.25, 7));
}

TEST(ScreenCoordinates, PrimaryBottomLeftIsTheZeroPoint)
{
    // A 1512 x 982 primary screen and a second one to its right, 98 lower.
    const QRectF primary(0, 0, 1512, 982);
    EXPECT_EQ(PanelPlacement::fromScreen(primary, primary), S1);
    EXPECT_EQ(PanelPlacement::fromScreen(QRectF(1512, 0, 1920, 1080), primary), S2);
    // A panel whose top-left sits at (200, 256) on screen stands at (200, 640) in the plane.
    EXPECT_EQ(PanelPlacement::fromScreenOrigin(QPointF(200, 256), timer, primary), QPointF(200, 640));
    EXPECT_EQ(PanelPlacement::toScreenOrigin(QPointF(200, 640), timer, primary), QPointF(200, 256));
}

TEST(ScreenCoordinates, PrimaryNotAtTheVirtualOrigin)
{
    // The primary screen stands right of another one on the X server's virtual screen.
    const QRectF primary(1920, 100, 1512, 982);
    EXPECT_EQ(PanelPlacement::fromScreen(primary, primary), S1);
    EXPECT_EQ(PanelPlacement::fromScreen(QRectF(0, 0, 1920, 1080), primary), QRectF(-1920, 2, 1920, 1080));
    const QPointF plane(24, 847);
    EXPECT_EQ(PanelPlacement::fromScreenOrigin(PanelPlacement::toScreenOrigin(plane, timer, primary), timer, primary),
              plane);
}

} // namespace

namespace {

// A bar 24 high across part of the top of S1, as a status strip stands.
const QRectF topBar(24, 958, 120, 24);

struct ClearCase {
    const char *name;
    QRectF area;
    QList<QRectF> bars;
    QRectF expected;
};
void PrintTo(const ClearCase &c, std::ostream *os) { *os << c.name; }

class ClearOfBars : public ::testing::TestWithParam<ClearCase> {};

TEST_P(ClearOfBars, TakeOutABandOfTheFullWidth)
{
    EXPECT_EQ(PanelPlacement::clearOf(GetParam().area, GetParam().bars), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClearOfBars,
    ::testing::Values(ClearCase{"noBar", S1, {}, S1},
                      ClearCase{"barAtTheTopLeft", S1, {topBar}, QRectF(0, 0, 1512, 958)},
                      ClearCase{"barAtTheTopRight", S1, {QRectF(1368, 958, 120, 24)}, QRectF(0, 0, 1512, 958)},
                      // Below a menu bar the desktop already left out.
                      ClearCase{"barInsideTheTop", QRectF(0, 0, 1512, 949), {QRectF(24, 925, 120, 24)},
                                QRectF(0, 0, 1512, 925)},
                      ClearCase{"barAtTheBottom", S1, {QRectF(600, 0, 300, 30)}, QRectF(0, 30, 1512, 952)},
                      ClearCase{"barOnAnotherScreen", S2, {topBar}, S2},
                      ClearCase{"barOnlyTouchingTheEdge", S1, {QRectF(24, 982, 120, 24)}, S1}),
    [](const auto &info) { return std::string(info.param.name); });

struct ApartCase {
    const char *name;
    QPointF origin;
    QList<QRectF> shown;
    QPointF expected;
};
void PrintTo(const ApartCase &c, std::ostream *os) { *os << c.name; }

class ApartFromShownPanels : public ::testing::TestWithParam<ApartCase> {};

TEST_P(ApartFromShownPanels, KeepTheGap)
{
    const QSizeF quick(600, 88);
    const QRectF area(0, 0, 1024, 576);
    const QPointF at = PanelPlacement::apart(GetParam().origin, quick, area, GetParam().shown, 16);
    EXPECT_EQ(at, GetParam().expected);
    for (const QRectF &other : GetParam().shown)
        EXPECT_FALSE(QRectF(at, quick).intersects(other.adjusted(-16, -16, 16, 16)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ApartFromShownPanels,
    ::testing::Values(ApartCase{"nothingShown", QPointF(212, 408), {}, QPointF(212, 408)},
                      ApartCase{"farFromTheOther", QPointF(212, 100), {QRectF(24, 474, 580, 86)}, QPointF(212, 100)},
                      // The timer's first place on a 1024 x 600 screen under a 24 high bar.
                      ApartCase{"meetsTheTimer", QPointF(212, 408), {QRectF(24, 474, 580, 86)}, QPointF(212, 370)},
                      ApartCase{"justWithinTheGap", QPointF(212, 371), {QRectF(24, 474, 580, 86)}, QPointF(212, 370)},
                      ApartCase{"noRoomBelow", QPointF(212, 20), {QRectF(24, 10, 580, 86)}, QPointF(212, 112)}),
    [](const auto &info) { return std::string(info.param.name); });

struct AwayCase {
    const char *name;
    QPointF origin;
    QList<QRectF> keepClear;
    QPointF expected;
};
void PrintTo(const AwayCase &c, std::ostream *os) { *os << c.name; }

class AwayFromTheColumn : public ::testing::TestWithParam<AwayCase> {};

// A 580 x 86 panel on a 1366 x 768 area, 16 apart from what it keeps clear of.
TEST_P(AwayFromTheColumn, TakesTheNearestPlaceThatMeetsNone)
{
    const QSizeF timer(580, 86);
    const QRectF area(0, 0, 1366, 768);
    const QPointF at = PanelPlacement::awayFrom(GetParam().origin, timer, area, GetParam().keepClear, 16);
    EXPECT_EQ(at, GetParam().expected);
    EXPECT_TRUE(area.contains(QRectF(at, timer)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AwayFromTheColumn,
    ::testing::Values(AwayCase{"nothingToKeepClearOf", QPointF(24, 666), {}, QPointF(24, 666)},
                      AwayCase{"alreadyClear", QPointF(24, 666), {QRectF(623, 100, 520, 60)}, QPointF(24, 666)},
                      // Neither side of the clock holds the panel: below it, just the gap away.
                      AwayCase{"belowTheClock", QPointF(24, 666), {QRectF(578, 470, 210, 210)}, QPointF(24, 368)},
                      // Beside it is nearer than below it.
                      AwayCase{"besideTheClock", QPointF(400, 500), {QRectF(900, 470, 210, 210)}, QPointF(304, 500)},
                      // Everything is covered somewhere: the place that covers least, nearest.
                      AwayCase{"nowhereClear", QPointF(24, 666), {QRectF(0, 0, 1366, 700), QRectF(300, 700, 100, 68)},
                               QPointF(416, 682)}),
    [](const auto &info) { return std::string(info.param.name); });

struct TierCase {
    const char *name;
    QPointF origin;
    QList<QList<QRectF>> keepClear; // the main window, its head, the backdrop's column
    QPointF expected;
};
void PrintTo(const TierCase &c, std::ostream *os) { *os << c.name; }

class AwayInOrder : public ::testing::TestWithParam<TierCase> {};

// The timer (580 x 86) on a 1280 x 665 work area, 16 from what it keeps clear of and from
// the area's edges: the main window's frame first, then its head, then the backdrop's column.
TEST_P(AwayInOrder, KeepsClearOfTheMoreImportantFirst)
{
    const QSizeF timer(580, 86);
    const QRectF area(0, 0, 1280, 665);
    const QPointF at = PanelPlacement::awayFrom(GetParam().origin, timer, area, GetParam().keepClear, 16, 16);
    EXPECT_EQ(at, GetParam().expected);
    EXPECT_TRUE(area.adjusted(16, 16, -16, -16).contains(QRectF(at, timer)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AwayInOrder,
    ::testing::Values(
        // Nothing to keep clear of, flush on the edge: the margin comes in.
        TierCase{"offTheEdge", QPointF(0, 579), {{}, {}, {}}, QPointF(16, 563)},
        // A window on the right half: the panel stays at its place on the left.
        TierCase{"clearOfTheWindow", QPointF(24, 563), {{QRectF(640, 0, 640, 665)}, {}, {}}, QPointF(24, 563)},
        // A window 980 wide in the middle leaves no room beside it: over the window as little
        // as can be, which is at the edge, then below its head.
        TierCase{"besideAWideWindow",
                 QPointF(24, 563),
                 {{QRectF(150, 0, 980, 665)}, {QRectF(150, 545, 980, 120)}, {}},
                 QPointF(16, 443)},
        // Maximised: every place covers the window alike; its title bar and first lines stay
        // in sight before the backdrop's clock does.
        TierCase{"maximised",
                 QPointF(24, 563),
                 {{QRectF(0, 0, 1280, 665)}, {QRectF(0, 545, 1280, 120)}, {QRectF(0, 300, 700, 250)}},
                 QPointF(24, 198)},
        // Clear of the window, the column decides among the places left.
        TierCase{"thenTheColumn",
                 QPointF(24, 563),
                 {{QRectF(700, 0, 580, 665)}, {}, {QRectF(24, 480, 300, 150)}},
                 QPointF(24, 378)}),
    [](const auto &info) { return std::string(info.param.name); });

// Between two places equally good (as near, covering as much) the rule picks the same one
// whatever order the things to keep clear of are listed in, and a rounding error in their
// edges decides nothing: the lower place, then the one further left.
TEST(AwayFromTies, TheSamePlaceWhateverTheOrder)
{
    const QSizeF panel(600, 88);
    const QRectF area(0, 0, 1280, 720);
    const struct {
        const char *name;
        QPointF origin;
        QList<QRectF> keepClear;
        QPointF expected;
    } cases[] = {
        // A card in the middle under a centred wanted place: left of it and right of it are
        // as near, and the panel is too wide for either; below and above are as near too.
        {"above or below a centred card", QPointF(340, 316), {QRectF(240, 260, 800, 200), QRectF(0, 680, 1280, 40)},
         QPointF(340, 156)},
        // A centred column and two equal blocks beside it, one edge off by a rounding error.
        {"left or right of a column", QPointF(340, 300),
         {QRectF(440, 0, 400, 720), QRectF(0, 0, 16, 720), QRectF(1264.0000000001, 0, 16, 720)}, QPointF(32, 300)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QList<QRectF> order = c.keepClear;
        std::sort(order.begin(), order.end(), [](const QRectF &a, const QRectF &b) { return a.x() + a.y() < b.x() + b.y(); });
        do {
            EXPECT_EQ(PanelPlacement::awayFrom(c.origin, panel, area, {order}, 16, 16), c.expected);
        } while (std::next_permutation(order.begin(), order.end(), [](const QRectF &a, const QRectF &b) {
            return a.x() + a.y() < b.x() + b.y();
        }));
    }
}

struct CoverCase {
    const char *name;
    QRectF panel;
    QList<QList<QRectF>> keepClear;
    QList<double> expected;
};
void PrintTo(const CoverCase &c, std::ostream *os) { *os << c.name; }

class Covers : public ::testing::TestWithParam<CoverCase> {};

// What a place covers of each kind, each rectangle grown by a gap of 16.
TEST_P(Covers, SumsTheSharedAreaPerKind)
{
    EXPECT_EQ(PanelPlacement::covers(GetParam().panel, GetParam().keepClear, 16), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Covers,
    ::testing::Values(
        CoverCase{"clear", QRectF(0, 0, 100, 100), {{QRectF(200, 0, 100, 100)}, {}}, {0, 0}},
        // 16 from it still counts, 17 does not.
        CoverCase{"withinTheGap", QRectF(0, 0, 100, 100), {{QRectF(110, 0, 50, 100)}}, {6 * 100}},
        CoverCase{"pastTheGap", QRectF(0, 0, 100, 100), {{QRectF(117, 0, 50, 100)}}, {0}},
        // Each kind on its own, its rectangles added up; a reversed rectangle counts as its normal form.
        CoverCase{"perKind",
                  QRectF(0, 0, 100, 100),
                  {{QRectF(50, 50, 200, 200)}, {QRectF(-100, 0, 150, 10), QRectF(80, 100, -40, -20)}},
                  {66.0 * 66, 66.0 * 26 + 72.0 * 36}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
