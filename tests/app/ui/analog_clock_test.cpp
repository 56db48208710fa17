/*
 * Checks a clock widget through its hand angles, its numerals, its accessible name and the pixels
 * it paints. The look, a language with a theme, is set through screenshots::applyLook without
 * naming a widget, so it is state the tests share and the fixture puts back. The painting tests
 * grab a clock that has already been drawn and then changed, and compare it pixel for pixel with a
 * clock newly built in the final state.
 */
#include "app/ui/analog_clock.h"
#include "app/ui/theme_background.h"
#include "core/clock_hands.h"
#include "tests/support/screenshots.h"

#include <QApplication>
#include <QHBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

class AnalogClockTest : public ::testing::Test {
protected:
    // The look outlasts the clock under test, and this runs after a failed assertion too, so the
    // next test starts from Persian in dusk.
    void TearDown() override { screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk); }
};

TEST_F(AnalogClockTest, HandsShowTheGivenTime)
{
    AnalogClock clock(QTime(15, 30, 30), std::nullopt, 200);
    // The hour hand comes first, in degrees from 12. At 15:30:30 it stands at 3 × 30 + 30.5 × 0.5
    // = 105.25 and the minute hand at 30.5 × 6 = 183, so the seconds count in both.
    EXPECT_EQ(clock.hands(), (ClockHands{105.25, 183}));
    clock.setTime(QTime(0, 0, 0));
    EXPECT_EQ(clock.hands(), (ClockHands{0, 0}));
    EXPECT_EQ(clock.size(), QSize(200, 200));
}

TEST_F(AnalogClockTest, NumeralsAndLabelFollowTheLanguage)
{
    AnalogClock clock(QTime(9, 5), 0.5, 160);
    // The clock already exists when the look changes, so the names below show that a living widget
    // renames itself.
    screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
    // Numerals are asked for by hour position, and position 0 reads 12.
    EXPECT_EQ(AnalogClock::numeral(AppLanguage::english, 0), QStringLiteral("12"));
    EXPECT_EQ(AnalogClock::numeral(AppLanguage::german, 9), QStringLiteral("9"));
    EXPECT_EQ(clock.accessibleName(), QStringLiteral("09:05"));

    screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
    EXPECT_EQ(AnalogClock::numeral(AppLanguage::persian, 0), QStringLiteral("۱۲"));
    EXPECT_EQ(AnalogClock::numeral(AppLanguage::persian, 3), QStringLiteral("۳"));
    EXPECT_EQ(clock.accessibleName(), QStringLiteral("ساعت ۰۹:۰۵"));

    screenshots::applyLook(AppLanguage::german, ColorTheme::dusk);
    EXPECT_EQ(clock.accessibleName(), QStringLiteral("09:05 Uhr"));

    // Screens name the time in their own words.
    clock.setLabelFunction([](AppLanguage, const QTime &t) { return QStringLiteral("At ") + t.toString(u"HH:mm"); });
    EXPECT_EQ(clock.accessibleName(), QStringLiteral("At 09:05"));
    // The label function stays in place and is asked again for the new time.
    clock.setTime(QTime(10, 0));
    EXPECT_EQ(clock.accessibleName(), QStringLiteral("At 10:00"));
}

TEST_F(AnalogClockTest, TheFaceIsNeverMirrored)
{
    QWidget window;
    auto *clock = new AnalogClock(QTime(3, 0), 0.25, 120, &window);
    screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
    EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft);
    // A child widget normally takes over its window's direction; the clock keeps its own, or 3
    // would land on the left in Persian.
    EXPECT_EQ(clock->layoutDirection(), Qt::LeftToRight);
}

// The still part of the face is drawn once and kept; after any change of look the clock must
// look exactly as one made in the new look.
TEST_F(AnalogClockTest, AKeptFaceFollowsEveryChangeOfLook)
{
    struct Case {
        const char *name;
        std::function<void(AnalogClock &)> change;
        AppLanguage language;
        ColorTheme theme;
        double size;
        int side = 0; // the widget's own side where it is not the face's
    };
    const Case cases[] = {
        {"theme", [](AnalogClock &) { screenshots::applyLook(AppLanguage::persian, ColorTheme::dawn); },
         AppLanguage::persian, ColorTheme::dawn, 160},
        {"language", [](AnalogClock &) { screenshots::applyLook(AppLanguage::english, ColorTheme::dusk); },
         AppLanguage::english, ColorTheme::dusk, 160},
        {"size", [](AnalogClock &clock) { clock.setFaceSize(200); }, AppLanguage::persian, ColorTheme::dusk, 200},
        {"widget size", [](AnalogClock &clock) { clock.setFixedSize(200, 200); }, AppLanguage::persian,
         ColorTheme::dusk, 160, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
        AnalogClock kept(QTime(10, 10, 0), 0.4, 160);
        // This grab makes the clock draw its face in the old look, so there is a kept face for the
        // change to outdate.
        const QImage before = kept.grab().toImage();
        c.change(kept);
        const QImage after = kept.grab().toImage();

        screenshots::applyLook(c.language, c.theme);
        AnalogClock fresh(QTime(10, 10, 0), 0.4, c.size);
        // Only the "widget size" case sets a side: a 160 face in a 200 by 200 widget. With 0 the
        // clock keeps the size it chose itself.
        if (c.side > 0)
            fresh.setFixedSize(c.side, c.side);
        const QImage expected = fresh.grab().toImage();
        // Without this check, a change that altered nothing on screen would pass as well.
        EXPECT_NE(after, before);
        EXPECT_EQ(after, expected);
    }
}

// The hands and the arc move on the kept face.
TEST_F(AnalogClockTest, HandsAndArcMoveOnAKeptFace)
{
    AnalogClock kept(QTime(10, 10, 0), 0.4, 160);
    // The image is dropped; the call is there to have the face drawn before the time and the arc
    // change.
    kept.grab();
    kept.setTime(QTime(4, 50, 0));
    kept.setRemainingFraction(0.9);
    AnalogClock fresh(QTime(4, 50, 0), 0.9, 160);
    EXPECT_EQ(kept.grab().toImage(), fresh.grab().toImage());
}

TEST_F(AnalogClockTest, ScreenshotsInEveryLook)
{
    ThemeBackground window;
    auto *row = new QHBoxLayout(&window);
    row->addWidget(new AnalogClock(QTime(15, 30, 30), std::nullopt, 56));
    row->addWidget(new AnalogClock(QTime(10, 10, 0), 0.25, 119.9));
    row->addWidget(new AnalogClock(QTime(21, 45, 10), 1.0, 200));
    row->addWidget(new AnalogClock(QTime(6, 0, 0), 0.6, 240));
    window.resize(700, 280);
    window.show();
    screenshots::saveAllLooks(&window, QStringLiteral("analog-clock"));
}

} // namespace
