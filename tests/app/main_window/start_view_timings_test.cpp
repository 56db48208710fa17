// The start page's timings: each mode's sliders, what they write and when, the reset, and the
// time slider's own look.

#include "app/main_window/plan_preview.h"
#include "app/main_window/reset_timings_button.h"
#include "app/main_window/time_slider.h"
#include "app/ui/app_strings.h"
#include "app/ui/segmented_bar.h"
#include "app/ui/theme.h"
#include "tests/app/main_window/start_view_fixture.h"
#include "tests/support/contrast.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <functional>

using namespace mainwindow_test;

TEST_F(StartViewTest, OpeningThePageWritesNothingAndShowsStoredValuesAsTheyAre)
{
    QList<Profile> list = useProfiles({QStringLiteral("Odd")});
    // 200 lies beyond the slider's maximum of 120. The label shows the stored 200 as 3 hr 20 min,
    // while the knob can only stand at 120.
    list[0].pomodoro.workMinutes = 200;
    list[0].pomodoro.shortBreakMinutes = 23;
    data->setProfiles(list);
    // Removed after setProfiles and before the view opens, so if the file exists again later,
    // opening the page or changing the look has written it.
    QFile::remove(profilesFile());
    auto v = makeView();
    EXPECT_FALSE(QFileInfo::exists(profilesFile()));
    ASSERT_EQ(v->sliders().size(), 4);
    EXPECT_EQ(v->sliders()[0]->valueText(), QStringLiteral("3 hr 20 min"));
    EXPECT_EQ(v->sliders()[0]->slider()->value(), 120);
    EXPECT_EQ(v->sliders()[1]->valueText(), QStringLiteral("23 min"));
    screenshots::applyLook(AppLanguage::persian, ColorTheme::dawn);
    EXPECT_FALSE(QFileInfo::exists(profilesFile()));
    // The first move stores a value on the grid; the other sliders stay as stored.
    drag(v->sliders()[0], {100});
    EXPECT_EQ(profile(0).pomodoro.workMinutes, 100);
    EXPECT_EQ(profile(0).pomodoro.shortBreakMinutes, 23);
}

// With 200 stored the knob already stands at 120, so moving it to the end changes no slider value
// and Qt emits no valueChanged. The write has to be triggered by the user's action itself.
TEST_F(StartViewTest, EndOrADragToTheEndWritesAStoredValueBeyondTheRange)
{
    const QList<std::function<void(QSlider *)>> actions{
        [](QSlider *s) { QTest::keyClick(s, Qt::Key_End); },
        [](QSlider *s) {
            // Holding the slider down and letting it go makes Qt report a press and a release, as
            // a drag with the mouse would.
            s->setSliderDown(true);
            s->setSliderPosition(s->maximum());
            s->setSliderDown(false);
        },
    };
    for (const auto &act : actions) {
        // Each action starts again from 200, because the one before it has stored 120.
        QList<Profile> list = useProfiles({QStringLiteral("Odd")});
        list[0].pomodoro.workMinutes = 200;
        data->setProfiles(list);
        auto v = makeView();
        QSlider *slider = v->sliders()[0]->slider();
        // Guards the premise: if the knob were not at the maximum, the action would be an ordinary
        // move and prove nothing.
        ASSERT_EQ(slider->value(), slider->maximum());
        act(slider);
        EXPECT_EQ(profile(0).pomodoro.workMinutes, 120);
        EXPECT_EQ(v->sliders()[0]->valueText(), QStringLiteral("2 hr"));
    }
}

TEST_F(StartViewTest, EachModeShowsItsSlidersAndTheSwitchKeepsBothTimingSets)
{
    useProfiles({QStringLiteral("A")});
    auto v = makeView();
    EXPECT_EQ(sliderTitles(*v), (QStringList{QStringLiteral("Focus"), QStringLiteral("Short break"),
                                             QStringLiteral("Long break"), QStringLiteral("Rounds")}));
    const QStringList values{v->sliders()[0]->valueText(), v->sliders()[3]->valueText()};
    EXPECT_EQ(values, (QStringList{QStringLiteral("25 min"), QStringLiteral("4")}));
    // A value off the default, so that its survival through both mode switches can be seen.
    drag(v->sliders()[1], {9});

    SegmentedBar *modes = v->preview()->modeSwitch();
    EXPECT_EQ(modes->width(), 280);
    modes->press(1);
    EXPECT_EQ(profile(0).mode, SessionMode::deep);
    // Switching replaces the sliders, so they are fetched from the view again after each press and
    // no pointer is kept across it.
    EXPECT_EQ(sliderTitles(*v), (QStringList{QStringLiteral("Total length"), QStringLiteral("Break after every"),
                                             QStringLiteral("Break length")}));
    EXPECT_EQ(v->sliders()[0]->valueText(), QStringLiteral("3 hr"));
    EXPECT_EQ(v->preview()->ring()->lengthText(), QStringLiteral("3:00"));
    EXPECT_EQ(v->preview()->detail()->text(), QStringLiteral("A long session, fully locked"));

    modes->press(0);
    EXPECT_EQ(profile(0).mode, SessionMode::pomodoro);
    EXPECT_EQ(profile(0).pomodoro.shortBreakMinutes, 9);
    EXPECT_EQ(v->sliders()[1]->valueText(), QStringLiteral("9 min"));
    EXPECT_EQ(v->preview()->detail()->text(), QStringLiteral("Short rounds with breaks"));
    // Neither the pomodoro edit nor the trip through deep mode may touch the deep timings.
    EXPECT_EQ(profile(0).deep, DeepConfig());
}

TEST_F(StartViewTest, PressingTheChosenModeAgainRebuildsNothing)
{
    useProfiles({QStringLiteral("A")});
    auto v = makeView();
    // The spy is attached after the view is built, so it counts only what the press causes.
    QSignalSpy changes(data.get(), &AppData::profilesChanged);
    const int builds = v->sliderBuilds();
    TimeSlider *first = v->sliders()[0];
    v->preview()->modeSwitch()->press(0);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(v->sliderBuilds(), builds);
    EXPECT_EQ(v->sliders()[0], first);
}

TEST_F(StartViewTest, SlidersWriteOncePerStepToTheirOwnProfileWhenTheListChanges)
{
    QList<Profile> list = useProfiles({QStringLiteral("A"), QStringLiteral("B")});
    auto v = makeView();
    v->choose(list[1].id);
    // This pointer is used through both list changes below, which works only because a slider
    // being dragged is kept alive.
    TimeSlider *focus = v->sliders()[0];
    QSignalSpy changes(data.get(), &AppData::profilesChanged);

    focus->slider()->setSliderDown(true);
    // Positions within one step write nothing new; each new step writes once.
    for (int p : {26, 27, 28, 29, 31, 32})
        focus->slider()->setValue(p);
    // The stored value starts at 25 and ends at 30 with a single change: the positions that still
    // round to 25 write nothing, and of those that give 30 only the first does.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(profile(1).pomodoro.workMinutes, 30);

    // A profile arrives in front while the user drags: the writes still go to B.
    Profile front(QStringLiteral("Front"), SessionMode::deep);
    QList<Profile> grown = data->profiles();
    // B moves from index 1 to index 2. A slider that wrote by its old index would now hit A, so
    // the write has to find its profile by id.
    grown.prepend(front);
    data->setProfiles(grown);
    EXPECT_EQ(v->sliders()[0], focus) << "a dragged slider is never rebuilt";
    focus->slider()->setValue(45);
    EXPECT_EQ(profile(2).pomodoro.workMinutes, 45);
    EXPECT_EQ(profile(0).pomodoro.workMinutes, 25);

    // B is deleted mid-drag: the next positions are dropped, nothing else changes.
    QList<Profile> shrunk = data->profiles();
    // Index 2 is B, the profile the held slider belongs to.
    shrunk.removeAt(2);
    data->setProfiles(shrunk);
    const QList<Profile> before = data->profiles();
    focus->slider()->setValue(60);
    EXPECT_EQ(data->profiles(), before);
    // The rebuild put off during the drag can happen once the slider is released and events have
    // run. From here on focus must not be used, as the page has new sliders.
    focus->slider()->setSliderDown(false);
    QCoreApplication::processEvents();
    // Let go: the page shows the first profile (in deep mode) with its own sliders.
    EXPECT_EQ(v->index(), 0);
    EXPECT_EQ(v->sliders().size(), 3);
}

// The button compares the timings of both modes with their defaults, whichever mode is shown, and
// a reset leaves the mode, the allowed sites and the other profile alone.
TEST_F(StartViewTest, ResetButtonFollowsTheTimingsAndResetsBothSets)
{
    QList<Profile> list = useProfiles({QStringLiteral("A"), QStringLiteral("B")});
    list[0].allowedDomains = {QStringLiteral("example.org")};
    data->setProfiles(list);
    auto v = makeView();
    ResetTimingsButton *reset = v->resetButton();
    EXPECT_FALSE(reset->isEnabled());
    EXPECT_DOUBLE_EQ(reset->drawnOpacity(), 0.45);
    EXPECT_EQ(reset->toolTip(), AppStrings::english().resetTimingsHelp);

    struct Case {
        // Streamed into the failure message to tell which change went wrong.
        const char *what;
        std::function<void(Profile &)> change;
    };
    const Case cases[] = {
        {"a pomodoro timing", [](Profile &p) { p.pomodoro.workMinutes = 30; }},
        {"a deep timing while in pomodoro mode", [](Profile &p) { p.deep.breakMinutes = 9; }},
        {"the long-break rhythm that no slider shows", [](Profile &p) { p.pomodoro.cyclesBeforeLongBreak = 2; }},
        {"values no slider can set",
         [](Profile &p) {
             // Reset must also work from values outside the sliders' ranges, so it cannot depend
             // on moving the sliders.
             p.pomodoro.workMinutes = 3;
             p.deep.totalMinutes = 600;
         }},
    };
    for (const Case &c : cases) {
        // Read afresh in each pass, so every change starts from the timings the previous reset
        // left.
        QList<Profile> l = data->profiles();
        c.change(l[0]);
        data->setProfiles(l);
        EXPECT_TRUE(reset->isEnabled()) << c.what;
        EXPECT_DOUBLE_EQ(reset->drawnOpacity(), 1.0);
        QTest::mouseClick(reset, Qt::LeftButton);
        EXPECT_TRUE(profile(0).hasDefaultTimings()) << c.what;
        EXPECT_EQ(profile(0).mode, SessionMode::pomodoro);
        EXPECT_EQ(profile(0).allowedDomains, QStringList{QStringLiteral("example.org")});
        // list[1] is B as it was before the first reset, so the comparison covers all of its
        // compared fields.
        EXPECT_EQ(profile(1), list[1]);
        EXPECT_FALSE(reset->isEnabled());
    }
    // A change of mode alone keeps it disabled.
    v->preview()->modeSwitch()->press(1);
    EXPECT_FALSE(reset->isEnabled());
    screenshots::applyLook(AppLanguage::german, ColorTheme::dusk);
    EXPECT_EQ(reset->label(), QStringLiteral("Zeiten zurücksetzen"));
}

// --- The time slider's own look --------------------------------------------------------

struct SliderDirectionCase {
    const char *name;
    Qt::LayoutDirection direction;
};

// The look belongs to the whole application and outlives a test, so it is put back after each
// case, even one that stopped at a failed assertion.
class TimeSliderDirections : public ::testing::TestWithParam<SliderDirectionCase> {
protected:
    void TearDown() override { screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk); }
};

TEST_P(TimeSliderDirections, TheKnobTravelsTheWholeTrackFromTheMinimumsEndAndTheFillFollowsIt)
{
    const SliderDirectionCase c = GetParam();
    screenshots::applyLook(AppLanguage::english, ColorTheme::dawn);
    // Stands where a profile's field would be. It is declared before the slider because the
    // binding's lambdas hold a reference to it and must not outlive it.
    qint64 stored = 0;
    // A range of 0 to 100 in steps of 1 makes the stored number the percentage of the track
    // travelled.
    TimeSlider slider(QStringLiteral("Focus"),
                      Binding<qint64>{[&stored] { return stored; }, [&stored](const qint64 &v) { stored = v; }},
                      TimingSliderSpec{TimingField::workMinutes, 0, 100, 1, false});
    slider.setLayoutDirection(c.direction);
    slider.resize(320, slider.sizeHint().height());
    slider.show();
    QApplication::processEvents();
    QSlider *s = slider.slider();
    // The track, the 20-pixel knob and its 2-pixel focus ring fit in the slider's 24 rows.
    EXPECT_EQ(s->sizeHint().height(), 24);
    // The mouse and the pixel samples below use y = 12, which is the middle row only at this
    // height.
    ASSERT_EQ(s->height(), 24);

    // The knob stands at the minimum's end: the left, or the right when reading right to left.
    const bool rtl = c.direction == Qt::RightToLeft;
    // The knob's centre stays 12 pixels from either edge: 10 for its radius and 2 for the focus
    // ring. In a slider 320 wide the ends are 12 and 308, and the point half way, 160, gives 50.
    const int atMinimum = rtl ? s->width() - 12 : 12, atMaximum = rtl ? 12 : s->width() - 12;
    // Pressed exactly on the knob, which stands at the minimum because stored is 0, so the moves
    // that follow drag it.
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(atMinimum, 12));
    QTest::mouseMove(s, QPoint((atMinimum + atMaximum) / 2, 12));
    EXPECT_EQ(stored, 50);
    // Half way: the track towards the minimum is filled with the accent, the rest is not.
    const QImage picture = s->grab().toImage();
    const ThemeColors colors = Theme::current();
    const QColor towardsMinimum = picture.pixelColor(rtl ? s->width() - 4 : 4, 12);
    const QColor towardsMaximum = picture.pixelColor(rtl ? 4 : s->width() - 4, 12);
    EXPECT_EQ(towardsMinimum.rgb(), colors.accent.rgb());
    EXPECT_NE(towardsMaximum.rgb(), colors.accent.rgb());
    QTest::mouseMove(s, QPoint(atMaximum, 12));
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(atMaximum, 12));
    EXPECT_EQ(stored, 100);
}

// The generator puts the case's name at the end of the test's name, which is why the names are
// plain letters: GoogleTest accepts no spaces or dashes there.
INSTANTIATE_TEST_SUITE_P(Directions, TimeSliderDirections,
                         ::testing::Values(SliderDirectionCase{"LeftToRight", Qt::LeftToRight},
                                           SliderDirectionCase{"RightToLeft", Qt::RightToLeft}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TimeSliderLook, AThemeChangeRecoloursItInPlace)
{
    screenshots::applyLook(AppLanguage::english, ColorTheme::dawn);
    // At 40 the knob stands well to the right of x = 4, so the sampled pixel lies on the filled
    // part of the track.
    qint64 stored = 40;
    TimeSlider slider(QStringLiteral("Focus"),
                      Binding<qint64>{[&stored] { return stored; }, [&stored](const qint64 &v) { stored = v; }},
                      TimingSliderSpec{TimingField::workMinutes, 0, 100, 1, false});
    slider.resize(320, slider.sizeHint().height());
    slider.show();
    QApplication::processEvents();
    QSlider *s = slider.slider();
    EXPECT_EQ(s->grab().toImage().pixelColor(4, 12).rgb(), Theme::colors(ColorTheme::dawn).accent.rgb());
    screenshots::applyLook(AppLanguage::english, ColorTheme::aurora);
    QApplication::processEvents();
    // The expected accent is looked up by the theme's name and not from the current theme, so a
    // switch that never took place could not pass unnoticed.
    EXPECT_EQ(s->grab().toImage().pixelColor(4, 12).rgb(), Theme::colors(ColorTheme::aurora).accent.rgb());
    // A plain TEST has no fixture to restore the shared look, so it is done by hand.
    screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
}
