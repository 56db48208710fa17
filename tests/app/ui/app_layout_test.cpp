/*
 * Checks that AppLayout and OverlayScale hand the right direction, locale and scale to widgets.
 * The language tests change the look of the whole application and then read the result from the
 * application, a window and its child. The overlay tests feed in screen heights and then look up a
 * scale through a chain of parents. Since the look is shared, the fixture puts it back to Persian
 * and dusk after each test.
 */
#include "app/ui/app_layout.h"
#include "app/ui/appearance.h"
#include "app/ui/overlay_scale.h"
#include "tests/support/screenshots.h"

#include <QGuiApplication>
#include <QLabel>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

class AppLayoutTest : public ::testing::Test {
protected:
    // The look outlives a test, and AHostedRootCarriesDirectionAndLocaleItself expects Persian
    // without asking for it.
    void TearDown() override { screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk); }
};

struct LanguageCase {
    AppLanguage language;
    Qt::LayoutDirection direction;
    const char *locale;
};

class AppLayoutLanguages : public AppLayoutTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(AppLayoutLanguages, OpenWindowsFlipDirectionAndLocaleAtOnce)
{
    const LanguageCase c = GetParam();
    QWidget window;
    auto *child = new QLabel(QStringLiteral("x"), &window);
    window.show();
    // Start from the other direction, so the change is seen on a window that is already open.
    screenshots::applyLook(c.language == AppLanguage::persian ? AppLanguage::english : AppLanguage::persian,
                           ColorTheme::dusk);
    screenshots::applyLook(c.language, ColorTheme::dusk);
    EXPECT_EQ(QGuiApplication::layoutDirection(), c.direction);
    EXPECT_EQ(window.layoutDirection(), c.direction);
    EXPECT_EQ(child->layoutDirection(), c.direction);
    EXPECT_EQ(QLocale().name(), QLatin1String(c.locale));
    EXPECT_EQ(AppLayout::locale(c.language).name(), QLatin1String(c.locale));
}

INSTANTIATE_TEST_SUITE_P(Languages, AppLayoutLanguages,
                         ::testing::Values(LanguageCase{AppLanguage::persian, Qt::RightToLeft, "fa_IR"},
                                           LanguageCase{AppLanguage::english, Qt::LeftToRight, "en_GB"},
                                           LanguageCase{AppLanguage::german, Qt::LeftToRight, "de_DE"}),
                         [](const auto &info) { return std::string(info.param.locale); });

TEST_F(AppLayoutTest, AHostedRootCarriesDirectionAndLocaleItself)
{
    QWidget root;
    auto *child = new QWidget(&root);
    AppLayout::apply(&root);
    EXPECT_EQ(root.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(root.locale().name(), QStringLiteral("fa_IR"));
    // apply() ran once, before this change, so the root has to follow a later language on its own
    // and pass it on to its child.
    screenshots::applyLook(AppLanguage::german, ColorTheme::dusk);
    EXPECT_EQ(root.layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(child->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(child->locale().name(), QStringLiteral("de_DE"));
}

TEST_F(AppLayoutTest, OverlayScaleIsScreenHeightOverAThousandWithinBounds)
{
    // Height divided by 1000, held between 1.0 and 1.5: 1080 gives 1.08, 600 would give 0.6 and is
    // raised to 1.0, 2160 would give 2.16 and is cut to 1.5.
    const struct {
        double height, scale;
    } cases[] = {{600, 1.0}, {1000, 1.0}, {1080, 1.08}, {1250, 1.25}, {1500, 1.5}, {2160, 1.5}, {0, 1.0}, {-5, 1.0}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(OverlayScale::forScreenHeight(c.height), c.scale) << c.height;
    EXPECT_DOUBLE_EQ(OverlayScale::forScreenHeight(std::numeric_limits<double>::quiet_NaN()), 1.0);
    // Infinity falls back to 1.0 like a height that is not a number, instead of reaching the upper
    // bound of 1.5.
    EXPECT_DOUBLE_EQ(OverlayScale::forScreenHeight(std::numeric_limits<double>::infinity()), 1.0);
}

TEST_F(AppLayoutTest, OverlayScaleIsInheritedFromTheNearestRootThatSetsIt)
{
    QWidget outside;
    QWidget root;
    auto *middle = new QWidget(&root);
    auto *leaf = new QWidget(middle);
    EXPECT_DOUBLE_EQ(OverlayScale::of(&outside), 1.0);
    EXPECT_DOUBLE_EQ(OverlayScale::of(leaf), 1.0);
    OverlayScale::set(&root, 1.25);
    EXPECT_DOUBLE_EQ(OverlayScale::of(leaf), 1.25);
    // The middle widget lies nearer to the leaf than the root does, so its value wins, while the
    // root keeps its own 1.25.
    OverlayScale::set(middle, 1.5);
    EXPECT_DOUBLE_EQ(OverlayScale::of(leaf), 1.5);
    EXPECT_DOUBLE_EQ(OverlayScale::of(&root), 1.25);
    EXPECT_DOUBLE_EQ(OverlayScale::of(nullptr), 1.0);
}

} // namespace
