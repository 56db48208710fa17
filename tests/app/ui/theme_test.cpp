/*
 * Checks the colour tables of the themes, the chart series colours and their contrast, the
 * application palette and the painted background. Theme::colors() is asked for a theme by name,
 * while the palette, the one-argument series() and a background without its own theme depend on
 * the current look. That look is shared by the whole process: tests change it through applyLook(),
 * and the fixture's teardown sets Persian and dusk again.
 */
#include "app/ui/app_mark.h"
#include "app/ui/appearance.h"
#include "app/ui/theme.h"
#include "app/ui/theme_background.h"
#include "app/ui/theme_colors.h"
#include "tests/support/contrast.h"
#include "tests/support/screenshots.h"

#include <QApplication>
#include <QVBoxLayout>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

class ThemeTest : public ::testing::Test {
protected:
    void TearDown() override { screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk); }
};

TEST_F(ThemeTest, OnlyDawnIsLightAndTheTextFieldColoursEqualInkAndMuted)
{
    for (ColorTheme theme : colorTheme::allCases()) {
        const ThemeColors c = Theme::colors(theme);
        EXPECT_EQ(c.isDark, theme != ColorTheme::dawn) << colorTheme::rawValue(theme).toStdString();
        EXPECT_EQ(c.nsInk, c.ink);
        EXPECT_EQ(c.nsMuted, c.muted);
    }
}

TEST_F(ThemeTest, TranslucentEntriesKeepTheirOpacity)
{
    const ThemeColors dusk = Theme::colors(ColorTheme::dusk);
    // rgb() leaves the opacity out, so this compares the colour channels alone and the opacity is
    // checked separately.
    EXPECT_EQ(dusk.raised.rgb(), QColor(Qt::white).rgb());
    // The tolerance absorbs storage in whole steps: 0.08 of 255 is 20.4, and 20 / 255 is about
    // 0.078.
    EXPECT_NEAR(dusk.raised.alphaF(), 0.08, 0.005);
    const ThemeColors dawn = Theme::colors(ColorTheme::dawn);
    EXPECT_NEAR(dawn.raised.alphaF(), 0.58, 0.005);
    // In the light theme the soft fill and the outline are ink, not white.
    EXPECT_EQ(dawn.accentSoft.rgb(), dawn.ink.rgb());
    EXPECT_NEAR(dawn.accentSoft.alphaF(), 0.08, 0.005);
    EXPECT_EQ(dawn.line.rgb(), dawn.ink.rgb());
    EXPECT_NEAR(dawn.line.alphaF(), 0.14, 0.005);
    EXPECT_EQ(Theme::colors(ColorTheme::aurora).base, QColor(10, 19, 34));
}

// Every project's colour, and the muted colour of the other projects, stands out 3:1 from
// the card the charts lie on, in every theme.
TEST_F(ThemeTest, EveryChartSeriesStandsOutThreeToOneFromTheCard)
{
    for (ColorTheme theme : colorTheme::allCases()) {
        const ThemeColors c = Theme::colors(theme);
        // The raised colour is translucent, so it is laid over the base first; a contrast ratio
        // needs the opaque colour that the eye sees.
        const QColor card = contrast::over(c.raised, c.base);
        // The empty slot stands for the other projects and gives the muted colour; a failure
        // message shows it as slot -1.
        for (const std::optional<int> slot : {std::optional<int>(0), std::optional<int>(1), std::optional<int>(2),
                                              std::optional<int>(3), std::optional<int>(4), std::optional<int>()}) {
            EXPECT_GE(contrast::ratio(Theme::series(slot, theme), card), 3.0)
                << colorTheme::rawValue(theme).toStdString() << " slot " << slot.value_or(-1);
        }
    }
}

struct SeriesCase {
    const char *name;
    std::optional<int> slot;
    ColorTheme theme;
    QColor expected; // invalid: the theme's muted colour
};

// Deriving from ThemeTest brings its teardown along, so the look is set back after every
// parameter.
class ThemeSeries : public ThemeTest, public ::testing::WithParamInterface<SeriesCase> {};

TEST_P(ThemeSeries, PicksThePaletteOfTheThemesDarknessAndMutedOutsideIt)
{
    const SeriesCase c = GetParam();
    const QColor expected = c.expected.isValid() ? c.expected : Theme::colors(c.theme).muted;
    EXPECT_EQ(Theme::series(c.slot, c.theme), expected);
    // The one-argument form reads the current theme.
    screenshots::applyLook(AppLanguage::persian, c.theme);
    EXPECT_EQ(Theme::series(c.slot), expected);
}

// The same slot is listed for dark and light themes because the palettes differ: slot 0 is (31,
// 160, 141) in dusk and (15, 143, 126) in dawn. Slots 5 and -1 lie just outside the range 0 to 4
// and, like no slot at all, expect the muted colour.
INSTANTIATE_TEST_SUITE_P(Slots, ThemeSeries,
                         ::testing::Values(SeriesCase{"Slot0Dusk", 0, ColorTheme::dusk, QColor(31, 160, 141)},
                                           SeriesCase{"Slot0Dawn", 0, ColorTheme::dawn, QColor(15, 143, 126)},
                                           SeriesCase{"Slot4Aurora", 4, ColorTheme::aurora, QColor(111, 158, 43)},
                                           SeriesCase{"Slot4Dawn", 4, ColorTheme::dawn, QColor(94, 143, 31)},
                                           SeriesCase{"Slot2Dusk", 2, ColorTheme::dusk, QColor(0x5A, 0x8A, 0xE0)},
                                           SeriesCase{"Slot5", 5, ColorTheme::dusk, QColor()},
                                           SeriesCase{"SlotMinus1", -1, ColorTheme::dawn, QColor()},
                                           SeriesCase{"NoSlot", std::nullopt, ColorTheme::aurora, QColor()}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ThemeTest, TheApplicationPaletteFollowsTheTheme)
{
    for (ColorTheme theme : colorTheme::allCases()) {
        screenshots::applyLook(AppLanguage::english, theme);
        const ThemeColors c = Theme::colors(theme);
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), c.base);
        EXPECT_EQ(QApplication::palette().color(QPalette::WindowText), c.ink);
        EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), c.accent);
        // Standard widgets look light or dark with the theme.
        EXPECT_EQ(QApplication::palette().color(QPalette::Window).lightness() < 128, c.isDark);
    }
}

TEST_F(ThemeTest, BackgroundFollowsTheCurrentThemeUnlessItHasItsOwn)
{
    // Both backgrounds exist before the look changes, so the first one passes only if it picks up
    // the new theme after construction.
    ThemeBackground follows;
    ThemeBackground fixed(ColorTheme::dawn);
    screenshots::applyLook(AppLanguage::persian, ColorTheme::aurora);
    EXPECT_EQ(follows.effectiveTheme(), ColorTheme::aurora);
    EXPECT_EQ(fixed.effectiveTheme(), ColorTheme::dawn);
    // Setting no theme keeps it following the current one, so the picture grabbed below is
    // expected in aurora.
    follows.setTheme(std::nullopt);
    // Both expected radii are three quarters of the longer side: 0.75 × 800 = 600 and 0.75 × 1000
    // = 750.
    EXPECT_EQ(ThemeBackground::glowRadius(QSizeF(800, 600)), 600);
    EXPECT_EQ(ThemeBackground::glowRadius(QSizeF(300, 1000)), 750);

    // The glow colours are in the picture: the top-right corner is glowA, give or take the
    // rounding of a smoothly scaled picture, and the base far from both glows.
    follows.resize(400, 300);
    const QImage image = follows.grab().toImage();
    const auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3
               && std::abs(a.blue() - b.blue()) <= 3;
    };
    // In the 400 by 300 picture this is about pixel (368, 12), slightly inside the top-right
    // corner.
    const QColor corner = image.pixelColor(int(0.92 * 400), int(0.04 * 300));
    EXPECT_TRUE(near(corner, Theme::colors(ColorTheme::aurora).glowA)) << qPrintable(corner.name());
    // If glowA were within 3 of the base in every channel, a background painted without its glow
    // would pass the check above; this rules that out.
    EXPECT_FALSE(near(corner, Theme::colors(ColorTheme::aurora).base));
}

TEST_F(ThemeTest, ScreenshotsOfBackgroundAndMark)
{
    ThemeBackground background;
    background.resize(320, 200);
    auto *layout = new QVBoxLayout(&background);
    // The layout is installed on the background, so adding the mark makes it a child of the
    // background, which deletes it and lets findChild() find it.
    layout->addWidget(new AppMark(96), 0, Qt::AlignCenter);
    EXPECT_EQ(background.findChild<AppMark *>()->size(), QSize(96, 96));
    screenshots::saveAllLooks(&background, QStringLiteral("theme-background-mark"));
}

} // namespace
