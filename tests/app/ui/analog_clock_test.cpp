#include "app/ui/analog_clock.h"
#include "app/ui/theme_background.h"
#include "tests/support/screenshots.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>

namespace {

class AnalogClockTest : public ::testing::Test {
protected:
    void TearDown() override { screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk); }
};

TEST_F(AnalogClockTest, HandsShowTheGivenTime)
{
    AnalogClock clock(QTime(15, 30, 30), std::nullopt, 200);
    EXPECT_EQ(clock.hands(), (ClockHands{105.25, 183}));
    clock.setTime(QTime(0, 0, 0));
    EXPECT_EQ(clock.hands(), (ClockHands{0, 0}));
    EXPECT_EQ(clock.size(), QSize(200, 200));
}

TEST_F(AnalogClockTest, NumeralsAndLabelFollowTheLanguage)
{
    AnalogClock clock(QTime(9, 5), 0.5, 160);
    screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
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
    clock.setTime(QTime(10, 0));
    EXPECT_EQ(clock.accessibleName(), QStringLiteral("At 10:00"));
}

TEST_F(AnalogClockTest, TheFaceIsNeverMirrored)
{
    QWidget window;
    auto *clock = new AnalogClock(QTime(3, 0), 0.25, 120, &window);
    screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
    EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(clock->layoutDirection(), Qt::LeftToRight);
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
