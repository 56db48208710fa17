#include "app/main_window/chip_bar.h"
#include "app/main_window/plan_preview.h"
#include "app/main_window/reset_timings_button.h"
#include "app/main_window/start_view.h"
#include "app/main_window/time_slider.h"
#include "app/ui/app_strings.h"
#include "app/ui/app_text_field.h"
#include "app/ui/chip_button.h"
#include "app/ui/primary_pill_style.h"
#include "app/ui/segmented_bar.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"
#include "app/ui/themed_label.h"
#include "core/deep_config.h"
#include "core/timing_slider_spec.h"
#include "tests/app/main_window/main_window_fixture.h"
#include "tests/support/contrast.h"

#include <QFile>
#include <QFileInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>
#include <cmath>
#include <functional>

using namespace mainwindow_test;

namespace {

class StartViewTest : public MainWindowTest {
protected:
    std::unique_ptr<StartView> makeView()
    {
        auto v = std::make_unique<StartView>(*engine, *data);
        v->resize(856, 820);
        v->show();
        return v;
    }
    // The page inside a window larger than any size a test gives it, so that the page takes
    // each size at once, whatever the desktop lets a window of its own be.
    struct Hosted {
        std::unique_ptr<QWidget> window;
        StartView *view;
    };
    Hosted makeHostedView(QSize size)
    {
        Hosted h{std::make_unique<QWidget>(), nullptr};
        h.window->resize(1300, 2100);
        h.view = new StartView(*engine, *data, h.window.get());
        h.view->resize(size);
        h.window->show();
        settle();
        return h;
    }
    // Handles the events a change posted, and those they post in turn, until the layouts are
    // quiet: the page as the next frame shows it. Fails where they never settle.
    static void settle()
    {
        struct Requests : QObject {
            int seen = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                seen += event->type() == QEvent::LayoutRequest || event->type() == QEvent::MetaCall ? 1 : 0;
                return false;
            }
        } requests;
        qApp->installEventFilter(&requests);
        int quiet = 0;
        for (int pass = 0; pass < 200 && quiet < 2; ++pass) {
            requests.seen = 0;
            QCoreApplication::processEvents();
            quiet = requests.seen == 0 ? quiet + 1 : 0;
        }
        qApp->removeEventFilter(&requests);
        EXPECT_EQ(quiet, 2) << "the layouts never settle";
    }
    void TearDown() override { flushDeletes(); }

    Profile profile(int i) const { return data->profiles().at(i); }
    QStringList sliderTitles(const StartView &v) const
    {
        QStringList titles;
        for (TimeSlider *s : v.sliders())
            titles << s->title();
        return titles;
    }
    // What the user does with the mouse: the slider reports a position.
    static void drag(TimeSlider *slider, const QList<int> &positions)
    {
        slider->slider()->setSliderDown(true);
        for (int p : positions)
            slider->slider()->setValue(p);
        slider->slider()->setSliderDown(false);
    }
};

Profile withCounts(int apps, int sites)
{
    Profile p(QStringLiteral("p"), SessionMode::pomodoro);
    for (int i = 0; i < apps; ++i)
        p.allowedApps.append({QStringLiteral("app%1").arg(i), QStringLiteral("App %1").arg(i)});
    for (int i = 0; i < sites; ++i)
        p.allowedDomains.append(QStringLiteral("example.org"));
    return p;
}

} // namespace

TEST_F(StartViewTest, AllowedSummaryByCountsInEveryLanguage)
{
    struct Case {
        int apps, sites;
        const char16_t *en, *de, *fa;
    };
    const Case cases[] = {
        {0, 0, u"No apps", u"keine Apps", u"بدون اپ"},
        {1, 0, u"1 app", u"1 App", u"۱ اپ"},
        {0, 3, u"No apps", u"keine Apps", u"بدون اپ"},
        {1, 1, u"1 app and 1 site", u"1 App und 1 Website", u"۱ اپ و ۱ سایت"},
        {2, 5, u"2 apps and 5 sites", u"2 Apps und 5 Websites", u"۲ اپ و ۵ سایت"},
        // The same domain twice counts twice.
        {1, 2, u"1 app and 2 sites", u"1 App und 2 Websites", u"۱ اپ و ۲ سایت"},
        {12, 0, u"12 apps", u"12 Apps", u"۱۲ اپ"},
    };
    for (const Case &c : cases) {
        const Profile p = withCounts(c.apps, c.sites);
        screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
        EXPECT_EQ(StartView::allowedSummary(p), QString::fromUtf16(c.en));
        screenshots::applyLook(AppLanguage::german, ColorTheme::dusk);
        EXPECT_EQ(StartView::allowedSummary(p), QString::fromUtf16(c.de));
        screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
        EXPECT_EQ(StartView::allowedSummary(p), QString::fromUtf16(c.fa));
    }
}

TEST_F(StartViewTest, NoProfilesShowsOnlyTheHintInTheCurrentLanguage)
{
    data->setProfiles({});
    auto v = makeView();
    EXPECT_TRUE(v->emptyText()->isVisible());
    EXPECT_FALSE(v->scrollArea()->isVisible());
    EXPECT_EQ(v->emptyText()->text(), AppStrings::english().createProfileFirst);
    screenshots::applyLook(AppLanguage::german, ColorTheme::aurora);
    EXPECT_EQ(v->emptyText()->text(), AppStrings::german().createProfileFirst);
    // The first profile made elsewhere brings the form.
    useProfiles({QStringLiteral("New")});
    EXPECT_TRUE(v->scrollArea()->isVisible());
    screenshots::save(v.get(), QStringLiteral("start-page-empty"));
}

TEST_F(StartViewTest, OpeningThePageWritesNothingAndShowsStoredValuesAsTheyAre)
{
    QList<Profile> list = useProfiles({QStringLiteral("Odd")});
    list[0].pomodoro.workMinutes = 200;
    list[0].pomodoro.shortBreakMinutes = 23;
    data->setProfiles(list);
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

TEST_F(StartViewTest, EndOrADragToTheEndWritesAStoredValueBeyondTheRange)
{
    const QList<std::function<void(QSlider *)>> actions{
        [](QSlider *s) { QTest::keyClick(s, Qt::Key_End); },
        [](QSlider *s) {
            s->setSliderDown(true);
            s->setSliderPosition(s->maximum());
            s->setSliderDown(false);
        },
    };
    for (const auto &act : actions) {
        QList<Profile> list = useProfiles({QStringLiteral("Odd")});
        list[0].pomodoro.workMinutes = 200;
        data->setProfiles(list);
        auto v = makeView();
        QSlider *slider = v->sliders()[0]->slider();
        ASSERT_EQ(slider->value(), slider->maximum());
        act(slider);
        EXPECT_EQ(profile(0).pomodoro.workMinutes, 120);
        EXPECT_EQ(v->sliders()[0]->valueText(), QStringLiteral("2 hr"));
    }
}

TEST_F(StartViewTest, SliderColoursStandOutThreeToOneInEveryTheme)
{
    using contrast::over;
    for (ColorTheme theme : colorTheme::allCases()) {
        const ThemeColors c = Theme::colors(theme);
        // The page is the theme's base, lit by its two glows.
        for (const QColor &page : {c.base, c.glowA, c.glowB}) {
            EXPECT_GE(contrast::ratio(over(TimeSlider::trackColor(c), page), page), 3.0)
                << colorTheme::rawValue(theme).toStdString();
            EXPECT_GE(contrast::ratio(over(TimeSlider::knobColor(c), page), page), 3.0)
                << colorTheme::rawValue(theme).toStdString();
            EXPECT_GE(contrast::ratio(c.accent, page), 3.0) << colorTheme::rawValue(theme).toStdString();
        }
    }
}

TEST_F(StartViewTest, TabGoesInReadingOrderWithNoEmptyStopsAndAFocusedSliderShowsIt)
{
    useProfiles({QStringLiteral("A"), QStringLiteral("B")});
    auto v = makeView();
    v->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
    // Timings off their defaults, so Reset can be pressed.
    drag(v->sliders()[0], {40});
    QCoreApplication::processEvents();

    QList<QWidget *> expected{v->goalField()};
    for (ChipButton *chip : v->chipBar()->chips())
        expected << chip;
    for (TimeSlider *slider : v->sliders())
        expected << slider->slider();
    expected << v->startButton() << v->resetButton() << v->preview()->modeSwitch();
    ASSERT_TRUE(v->resetButton()->isEnabled());

    v->goalField()->setFocus(Qt::TabFocusReason);
    QList<QWidget *> stops{QApplication::focusWidget()};
    for (int i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops << QApplication::focusWidget();
    }
    expected << v->goalField(); // and round again
    EXPECT_EQ(stops, expected);

    // The knob of a focused slider looks different from an unfocused one.
    QSlider *slider = v->sliders()[1]->slider();
    v->goalField()->setFocus(Qt::TabFocusReason);
    const QImage unfocused = slider->grab().toImage();
    slider->setFocus(Qt::TabFocusReason);
    const QImage focused = slider->grab().toImage();
    EXPECT_NE(unfocused, focused);
}

// A click or a drag leaves no ring on the knob; a key that moves it, or Tab, shows it.
TEST_F(StartViewTest, ASliderShowsItsFocusOnlyWhileTheKeyboardLeadsIt)
{
    useProfiles({QStringLiteral("A")});
    auto v = makeView();
    v->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
    QSlider *slider = v->sliders()[1]->slider();
    const auto unfocusedLook = [&] {
        v->goalField()->setFocus(Qt::OtherFocusReason);
        return slider->grab().toImage();
    };

    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 3, slider->height() / 2));
    ASSERT_TRUE(slider->hasFocus());
    const QImage clicked = slider->grab().toImage();
    EXPECT_EQ(clicked, unfocusedLook());

    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, slider->height() / 2));
    QTest::keyClick(slider, Qt::Key_Right);
    const QImage moved = slider->grab().toImage();
    EXPECT_NE(moved, unfocusedLook());

    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, slider->height() / 2));
    EXPECT_EQ(slider->grab().toImage(), unfocusedLook());
}

// The page is a block of its own, not every other page's column: at most 900 wide with 24 at
// each side, centred on a wider page and filling a narrower one, the row of the two columns
// 34 under its top. The columns share the row, 28 apart, and are centred against each other;
// in Persian the form stands on the right.
TEST_F(StartViewTest, ThePageIsABlockAtMost900WideWith24AtItsSidesAnd34AboveTheRow)
{
    useProfiles({QStringLiteral("A")});
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::persian}) {
        screenshots::applyLook(language, ColorTheme::dusk);
        // The least page, the page of a window as it opens, and of a window filling a
        // 1280-, a 1366- and a 1920-point screen.
        for (const int width : {776, 856, 1156, 1242, 1796}) {
            SCOPED_TRACE(appLanguage::rawValue(language).toStdString() + " " + std::to_string(width));
            const Hosted hosted = makeHostedView({width, 1600});
            StartView *const v = hosted.view;
            const auto inPage = [&](QWidget *w) { return QRect(w->mapTo(v, QPoint()), w->size()); };
            // What a column shows, in the page.
            const auto content = [&](QWidget *w) {
                return QRect(w->mapTo(v, w->childrenRect().topLeft()), w->childrenRect().size());
            };
            const QRect form = inPage(v->formColumn()), preview = inPage(v->preview());
            const int block = std::min(width, 900);
            const int left = (width - block) / 2;
            const QRect row = form | preview;
            EXPECT_NEAR(row.left(), left + 24, 1);
            EXPECT_NEAR(row.right() + 1, left + block - 24, 1);
            EXPECT_NEAR(form.width(), preview.width(), 1);
            const bool rtl = language == AppLanguage::persian;
            EXPECT_EQ(rtl ? form.left() - preview.right() - 1 : preview.left() - form.right() - 1, 28);
            EXPECT_NEAR(content(v->formColumn()).center().y(), content(v->preview()).center().y(), 1);
            EXPECT_EQ(std::min(content(v->formColumn()).top(), content(v->preview()).top()), 34);
            EXPECT_FALSE(v->scrollArea()->verticalScrollBar()->isVisible());
            EXPECT_FALSE(v->isTight());
            if (width == 1796)
                screenshots::save(v, QStringLiteral("start-page-wide-") + appLanguage::rawValue(language));
        }
    }
}

// A goal longer than its field wraps at its words onto further lines and the field grows by
// them, in every language; what stands under it moves down with it (on a page with room for
// the longer form, which keeps its rhythm).
TEST_F(StartViewTest, ALongGoalWrapsAndTheFieldGrows)
{
    useProfiles({QStringLiteral("A")});
    const QString goal = QStringLiteral(
        "Finish the draft of the second chapter before lunch and send it to the editor for a first read");
    for (const AppLanguage language : appLanguage::allCases()) {
        screenshots::applyLook(language, ColorTheme::dusk);
        auto v = makeView();
        v->resize(856, 1000);
        QApplication::processEvents();
        AppTextField *field = v->goalField();
        const int oneLine = field->height();
        const auto gapBelow = [&] {
            return v->chipBar()->mapTo(v.get(), QPoint()).y() - field->mapTo(v.get(), QPoint(0, field->height())).y();
        };
        const int gap = gapBelow();
        field->setFocus();
        QTest::keyClicks(field, goal);
        QApplication::processEvents();
        QApplication::processEvents();
        const std::string what = appLanguage::rawValue(language).toStdString();
        ASSERT_EQ(field->text(), goal) << what;
        const QTextLayout *lines = field->document()->firstBlock().layout();
        ASSERT_GE(lines->lineCount(), 2) << what;
        for (int i = 1; i < lines->lineCount(); ++i)
            EXPECT_TRUE(goal.at(lines->lineAt(i).textStart() - 1).isSpace()) << what << " line " << i;
        EXPECT_EQ(field->height(), field->heightForWidth(field->width())) << what;
        EXPECT_GT(field->height(), oneLine) << what;
        EXPECT_EQ(gapBelow(), gap) << what;
        if (language == AppLanguage::english)
            screenshots::save(v.get(), QStringLiteral("start-page-long-goal"));
    }
}

TEST_F(StartViewTest, ChipsChooseTheProfileAndKeepTheGoal)
{
    useProfiles({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    auto v = makeView();
    ASSERT_EQ(v->chipBar()->chips().size(), 3);
    EXPECT_TRUE(v->chipBar()->chips()[0]->isSelected());
    v->goalField()->setText(QStringLiteral("ship it"));
    QTest::mouseClick(v->chipBar()->chips()[2], Qt::LeftButton);
    EXPECT_EQ(v->selectedID(), profile(2).id);
    EXPECT_EQ(v->index(), 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(v->chipBar()->chips()[i]->isSelected(), i == 2);
    EXPECT_EQ(v->goalField()->text(), QStringLiteral("ship it"));
    // Edits go to the third profile only, also in the file.
    drag(v->sliders()[0], {40});
    EXPECT_EQ(profile(2).pomodoro.workMinutes, 40);
    EXPECT_EQ(profile(0).pomodoro.workMinutes, 25);
    EXPECT_EQ(profile(1).pomodoro.workMinutes, 25);
    const auto saved = store->load<QList<Profile>>(dataFile::profiles());
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->at(2).pomodoro.workMinutes, 40);
    EXPECT_EQ(v->preview()->ring()->lengthText(), QStringLiteral("3:10"));
}

TEST_F(StartViewTest, ChosenIdThatIsGoneFallsBackToTheFirstAndDuplicatesShowTheEarlier)
{
    QList<Profile> list = useProfiles({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    auto v = makeView();
    const QUuid gone = list[1].id;
    v->choose(gone);
    list.removeAt(1);
    data->setProfiles(list);
    EXPECT_EQ(v->index(), 0);
    EXPECT_EQ(v->selectedID(), gone) << "the stale choice is kept until the next chip";
    EXPECT_TRUE(v->chipBar()->chips()[0]->isSelected());

    // Two profiles sharing an id: the earlier is shown and both chips are marked.
    list.append(list[0]);
    list.last().name = QStringLiteral("Copy");
    data->setProfiles(list);
    v->choose(list[0].id);
    EXPECT_EQ(v->index(), 0);
    EXPECT_TRUE(v->chipBar()->chips()[0]->isSelected());
    EXPECT_TRUE(v->chipBar()->chips()[2]->isSelected());
    EXPECT_FALSE(v->chipBar()->chips()[1]->isSelected());
}

TEST_F(StartViewTest, ChipLabelsArePlainTextAndChipsAreNotRebuiltForARename)
{
    QList<Profile> list = useProfiles({QStringLiteral("R&D"), QString()});
    auto v = makeView();
    EXPECT_EQ(v->chipBar()->chips()[0]->label(), QStringLiteral("R&D"));
    EXPECT_EQ(v->chipBar()->chips()[1]->label(), QString());
    const int builds = v->chipBar()->builds();
    ChipButton *first = v->chipBar()->chips()[0];
    list[0].name = QStringLiteral("<b>Deep</b> & more");
    data->setProfiles(list);
    EXPECT_EQ(v->chipBar()->builds(), builds);
    EXPECT_EQ(v->chipBar()->chips()[0], first);
    EXPECT_EQ(first->label(), QStringLiteral("<b>Deep</b> & more"));
}

TEST_F(StartViewTest, StartHandsOverTheProfileAndTheGoalAsTyped)
{
    struct Case {
        QString typed;
        QString kept;
    };
    for (const Case &c : {Case{QString(), QString()}, Case{QStringLiteral("   \n "), QString()},
                          Case{QStringLiteral("  write the intro \n"), QStringLiteral("write the intro")}}) {
        useProfiles({QStringLiteral("A"), QStringLiteral("B")});
        auto v = makeView();
        v->choose(profile(1).id);
        drag(v->sliders()[3], {2});
        v->goalField()->setText(c.typed);
        v->startButton()->click();
        ASSERT_TRUE(engine->isActive());
        EXPECT_EQ(engine->session()->profileName, QStringLiteral("B"));
        EXPECT_EQ(engine->session()->intent, c.kept);
        // The plan is the one shown, with the edit just made.
        EXPECT_EQ(engine->session()->segments, profile(1).segments());
        engine->beginEmergencyExit();
        clock.advance(600);
        engine->confirmEmergencyExit(QStringLiteral("test over, ending the session now"));
        ASSERT_FALSE(engine->isActive());
    }
}

TEST_F(StartViewTest, StartWhileASessionRunsChangesNothingAndEmptiesTheGoal)
{
    useProfiles({QStringLiteral("A")});
    engine->start(profile(0), QStringLiteral("first"));
    auto v = makeView();
    v->goalField()->setText(QStringLiteral("second"));
    v->start();
    EXPECT_EQ(engine->session()->intent, QStringLiteral("first"));
    EXPECT_EQ(v->goalField()->text(), QString());
}

TEST_F(StartViewTest, ReturnInTheGoalFieldStartsNothing)
{
    useProfiles({QStringLiteral("A")});
    auto v = makeView();
    v->goalField()->setFocus();
    QTest::keyClicks(v->goalField(), QStringLiteral("goal"));
    QTest::keyClick(v->goalField(), Qt::Key_Return);
    EXPECT_FALSE(engine->isActive());
    EXPECT_EQ(v->goalField()->text(), QStringLiteral("goal"));
}

TEST_F(StartViewTest, EachModeShowsItsSlidersAndTheSwitchKeepsBothTimingSets)
{
    useProfiles({QStringLiteral("A")});
    auto v = makeView();
    EXPECT_EQ(sliderTitles(*v), (QStringList{QStringLiteral("Focus"), QStringLiteral("Short break"),
                                             QStringLiteral("Long break"), QStringLiteral("Rounds")}));
    const QStringList values{v->sliders()[0]->valueText(), v->sliders()[3]->valueText()};
    EXPECT_EQ(values, (QStringList{QStringLiteral("25 min"), QStringLiteral("4")}));
    drag(v->sliders()[1], {9});

    SegmentedBar *modes = v->preview()->modeSwitch();
    EXPECT_EQ(modes->width(), 280);
    modes->press(1);
    EXPECT_EQ(profile(0).mode, SessionMode::deep);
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
    EXPECT_EQ(profile(0).deep, DeepConfig());
}

TEST_F(StartViewTest, PressingTheChosenModeAgainRebuildsNothing)
{
    useProfiles({QStringLiteral("A")});
    auto v = makeView();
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
    TimeSlider *focus = v->sliders()[0];
    QSignalSpy changes(data.get(), &AppData::profilesChanged);

    focus->slider()->setSliderDown(true);
    // Positions within one step write nothing new; each new step writes once.
    for (int p : {26, 27, 28, 29, 31, 32})
        focus->slider()->setValue(p);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(profile(1).pomodoro.workMinutes, 30);

    // A profile arrives in front while the user drags: the writes still go to B.
    Profile front(QStringLiteral("Front"), SessionMode::deep);
    QList<Profile> grown = data->profiles();
    grown.prepend(front);
    data->setProfiles(grown);
    EXPECT_EQ(v->sliders()[0], focus) << "a dragged slider is never rebuilt";
    focus->slider()->setValue(45);
    EXPECT_EQ(profile(2).pomodoro.workMinutes, 45);
    EXPECT_EQ(profile(0).pomodoro.workMinutes, 25);

    // B is deleted mid-drag: the next positions are dropped, nothing else changes.
    QList<Profile> shrunk = data->profiles();
    shrunk.removeAt(2);
    data->setProfiles(shrunk);
    const QList<Profile> before = data->profiles();
    focus->slider()->setValue(60);
    EXPECT_EQ(data->profiles(), before);
    focus->slider()->setSliderDown(false);
    QCoreApplication::processEvents();
    // Let go: the page shows the first profile (in deep mode) with its own sliders.
    EXPECT_EQ(v->index(), 0);
    EXPECT_EQ(v->sliders().size(), 3);
}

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
        const char *what;
        std::function<void(Profile &)> change;
    };
    const Case cases[] = {
        {"a pomodoro timing", [](Profile &p) { p.pomodoro.workMinutes = 30; }},
        {"a deep timing while in pomodoro mode", [](Profile &p) { p.deep.breakMinutes = 9; }},
        {"the long-break rhythm that no slider shows", [](Profile &p) { p.pomodoro.cyclesBeforeLongBreak = 2; }},
        {"values no slider can set",
         [](Profile &p) {
             p.pomodoro.workMinutes = 3;
             p.deep.totalMinutes = 600;
         }},
    };
    for (const Case &c : cases) {
        QList<Profile> l = data->profiles();
        c.change(l[0]);
        data->setProfiles(l);
        EXPECT_TRUE(reset->isEnabled()) << c.what;
        EXPECT_DOUBLE_EQ(reset->drawnOpacity(), 1.0);
        QTest::mouseClick(reset, Qt::LeftButton);
        EXPECT_TRUE(profile(0).hasDefaultTimings()) << c.what;
        EXPECT_EQ(profile(0).mode, SessionMode::pomodoro);
        EXPECT_EQ(profile(0).allowedDomains, QStringList{QStringLiteral("example.org")});
        EXPECT_EQ(profile(1), list[1]);
        EXPECT_FALSE(reset->isEnabled());
    }
    // A change of mode alone keeps it disabled.
    v->preview()->modeSwitch()->press(1);
    EXPECT_FALSE(reset->isEnabled());
    screenshots::applyLook(AppLanguage::german, ColorTheme::dusk);
    EXPECT_EQ(reset->label(), QStringLiteral("Zeiten zurücksetzen"));
}

TEST_F(StartViewTest, LanguageAndThemeChangesRewriteTextsWithoutWriting)
{
    QList<Profile> list = useProfiles({QStringLiteral("A")});
    list[0].allowedApps = {{QStringLiteral("a"), QStringLiteral("A")}, {QStringLiteral("b"), QStringLiteral("B")}};
    list[0].allowedDomains = {QStringLiteral("a.org"), QStringLiteral("b.org"), QStringLiteral("c.org"),
                              QStringLiteral("d.org"), QStringLiteral("e.org")};
    data->setProfiles(list);
    QFile::remove(profilesFile());
    auto v = makeView();
    v->goalField()->setText(QStringLiteral("keep me"));
    AppTextField *field = v->goalField();
    EXPECT_EQ(v->allowedLine()->text(), QStringLiteral("Allowed in this session: 2 apps and 5 sites"));
    screenshots::applyLook(AppLanguage::german, ColorTheme::aurora);
    EXPECT_EQ(v->allowedLine()->text(), QStringLiteral("In dieser Sitzung erlaubt: 2 Apps und 5 Websites"));
    EXPECT_EQ(v->sliders()[0]->title(), QStringLiteral("Fokus"));
    EXPECT_EQ(v->preview()->ring()->caption(), QStringLiteral("Ganze Sitzung"));
    screenshots::applyLook(AppLanguage::persian, ColorTheme::dawn);
    EXPECT_EQ(v->allowedLine()->text(), QString::fromUtf16(u"مجاز در این جلسه: ۲ اپ و ۵ سایت"));
    EXPECT_EQ(v->preview()->ring()->lengthText(), QString::fromUtf16(u"۲:۱۰"));
    EXPECT_EQ(v->sliders()[3]->valueText(), QString::fromUtf16(u"۴"));
    EXPECT_EQ(v->goalField(), field);
    EXPECT_EQ(field->text(), QStringLiteral("keep me"));
    EXPECT_FALSE(QFileInfo::exists(profilesFile()));
}

TEST_F(StartViewTest, PersianPutsTheFormOnTheRight)
{
    useProfiles({QStringLiteral("A")});
    auto v = makeView();
    const auto formLeftOfPreview = [&] {
        return v->formColumn()->mapTo(v.get(), QPoint()).x() < v->preview()->mapTo(v.get(), QPoint()).x();
    };
    EXPECT_TRUE(formLeftOfPreview());
    screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
    QCoreApplication::processEvents();
    EXPECT_FALSE(formLeftOfPreview());
}

TEST_F(StartViewTest, AWideChipRowScrollsWithAWheelFromTheLeadingEdge)
{
    QStringList names;
    for (int i = 0; i < 14; ++i)
        names << QStringLiteral("Profile number %1").arg(i);
    useProfiles(names);
    for (AppLanguage language : {AppLanguage::english, AppLanguage::persian}) {
        screenshots::applyLook(language, ColorTheme::dusk);
        auto v = makeView();
        QCoreApplication::processEvents();
        ChipBar *bar = v->chipBar();
        ChipButton *first = bar->chips().first();
        // The first chip is in view, at the leading edge.
        const QRect shown = QRect(first->mapTo(bar->viewport(), QPoint()), first->size());
        EXPECT_TRUE(bar->viewport()->rect().contains(shown)) << int(language);
        QScrollBar *h = bar->horizontalScrollBar();
        ASSERT_GT(h->maximum(), 0);
        const int before = h->value();
        QWheelEvent wheel(QPointF(10, 10), bar->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(bar->viewport(), &wheel);
        EXPECT_NE(h->value(), before);
        // One line only: every chip has the same top.
        for (ChipButton *c : bar->chips())
            EXPECT_EQ(c->y(), first->y());
    }
}

TEST_F(StartViewTest, Screenshots)
{
    QList<Profile> list = useProfiles({QStringLiteral("Writing"), QStringLiteral("R&D"), QStringLiteral("Reading")});
    list[0].allowedApps = {{QStringLiteral("a"), QStringLiteral("A")}};
    list[0].allowedDomains = {QStringLiteral("a.org")};
    list[2].mode = SessionMode::deep;
    data->setProfiles(list);
    auto v = makeView();
    screenshots::saveAllLooks(v.get(), QStringLiteral("start-page"));
    v->choose(list[2].id);
    v->goalField()->setText(QStringLiteral("Finish the draft of the second chapter before lunch"));
    screenshots::saveAllLooks(v.get(), QStringLiteral("start-page-deep"));
}

// While the GNOME Shell extension cannot act, the note under Start says what sessions cannot
// do, in the user's language, in place of its promise that open apps are only hidden; it
// keeps that promise while sessions hold or before the desktop has answered.
TEST_F(StartViewTest, TheNoteSaysWhatSessionsCannotDoWhileTheShellExtensionCannotAct)
{
    using Reach = platform::Workspace::Reach;
    struct Case {
        Reach reach;
        QString AppStrings::*note;
    };
    const Case cases[] = {
        {Reach::companionNeedsLogin, &AppStrings::shellExtensionLoginLine},
        {Reach::companionDisabled, &AppStrings::shellExtensionOffLine},
        {Reach::companionBroken, &AppStrings::shellExtensionBrokenLine},
        {Reach::companionOutdated, &AppStrings::shellExtensionOutdatedLine},
        {Reach::companionsOff, &AppStrings::shellExtensionsDisabledLine},
        {Reach::full, &AppStrings::appsStayOpen},
        {Reach::companionWaiting, &AppStrings::appsStayOpen},
    };
    useProfiles({QStringLiteral("Writing")});
    auto v = makeView();
    EXPECT_EQ(v->note()->text(), AppStrings::current().appsStayOpen);
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.reach));
        // Told while the page shows, in each language, and again after a change of language.
        workspace.setReach(c.reach);
        for (const AppLanguage language : {AppLanguage::persian, AppLanguage::english, AppLanguage::german}) {
            screenshots::applyLook(language, ColorTheme::dusk);
            QCoreApplication::processEvents();
            EXPECT_EQ(v->note()->text(), AppStrings::forLanguage(language).*c.note);
        }
        screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
    }

    // A page made while the extension waits for the next login says so from the start.
    workspace.setReach(Reach::companionNeedsLogin);
    auto fresh = makeView();
    EXPECT_EQ(fresh->note()->text(), AppStrings::current().shellExtensionLoginLine);
}

// The note on the page of a maximised window on a 1280x720, a 1366x768 and a 1920x1080 screen,
// in each language: Start stands where it stands with the usual note, and the new note is wholly
// in sight wherever the usual one is (a lower page scrolls to it, as to that one).
TEST_F(StartViewTest, TheShellExtensionNoteOnCommonScreens)
{
    QList<Profile> list = useProfiles({QStringLiteral("Writing"), QStringLiteral("Reading")});
    list[0].allowedApps = {{QStringLiteral("a"), QStringLiteral("A")}};
    data->setProfiles(list);
    const std::pair<const char *, QSize> screens[] = {
        {"1280x720", {1156, 640}}, {"1366x768", {1242, 688}}, {"1920x1080", {1796, 1000}}};
    for (const AppLanguage language : {AppLanguage::persian, AppLanguage::english, AppLanguage::german}) {
        screenshots::applyLook(language, ColorTheme::dusk);
        for (const auto &[screen, page] : screens) {
            SCOPED_TRACE(std::string(screen) + " " + appLanguage::rawValue(language).toStdString());
            workspace.setReach(platform::Workspace::Reach::full);
            const Hosted plain = makeHostedView(page);
            const QRect startWithout(plain.view->startButton()->mapTo(plain.view, QPoint()),
                                     plain.view->startButton()->size());
            const QRect noteWithout(plain.view->note()->mapTo(plain.view, QPoint()), plain.view->note()->size());
            workspace.setReach(platform::Workspace::Reach::companionNeedsLogin);
            settle();
            const Hosted hosted = makeHostedView(page);
            StartView *const v = hosted.view;
            ASSERT_EQ(v->note()->text(), AppStrings::current().shellExtensionLoginLine);
            const QRect start(v->startButton()->mapTo(v, QPoint()), v->startButton()->size());
            const QRect note(v->note()->mapTo(v, QPoint()), v->note()->size());
            EXPECT_EQ(start, startWithout);
            EXPECT_TRUE(v->rect().contains(start)) << start.y() << " in a page of " << v->height();
            if (v->rect().contains(noteWithout))
                EXPECT_TRUE(v->rect().contains(note))
                    << note.y() << "+" << note.height() << " in a page of " << v->height();
            EXPECT_GE(note.height(), v->note()->heightForWidth(note.width()));
            screenshots::save(v, QStringLiteral("start-page-extension-waits-%1-%2")
                                     .arg(appLanguage::rawValue(language), QLatin1String(screen)));
        }
    }
}

// --- The time slider's own look --------------------------------------------------------

struct SliderDirectionCase {
    const char *name;
    Qt::LayoutDirection direction;
};

class TimeSliderDirections : public ::testing::TestWithParam<SliderDirectionCase> {
protected:
    void TearDown() override { screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk); }
};

TEST_P(TimeSliderDirections, TheKnobTravelsTheWholeTrackFromTheMinimumsEndAndTheFillFollowsIt)
{
    const SliderDirectionCase c = GetParam();
    screenshots::applyLook(AppLanguage::english, ColorTheme::dawn);
    qint64 stored = 0;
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
    ASSERT_EQ(s->height(), 24);

    // The knob stands at the minimum's end: the left, or the right when reading right to left.
    const bool rtl = c.direction == Qt::RightToLeft;
    const int atMinimum = rtl ? s->width() - 12 : 12, atMaximum = rtl ? 12 : s->width() - 12;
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

INSTANTIATE_TEST_SUITE_P(Directions, TimeSliderDirections,
                         ::testing::Values(SliderDirectionCase{"LeftToRight", Qt::LeftToRight},
                                           SliderDirectionCase{"RightToLeft", Qt::RightToLeft}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TimeSliderLook, AThemeChangeRecoloursItInPlace)
{
    screenshots::applyLook(AppLanguage::english, ColorTheme::dawn);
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
    EXPECT_EQ(s->grab().toImage().pixelColor(4, 12).rgb(), Theme::colors(ColorTheme::aurora).accent.rgb());
    screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
}

// From the main window's least height up the page keeps its full rhythm, whatever the width
// and the language (wrapped text is at its tallest at its narrowest width): 34 above the row
// and 34 under it, and a scroll bar exactly where the content is taller than the page. Only
// a lower page, on a screen whose work area cannot hold that window, closes up: first the
// tighter rhythm (smaller margins, closer items), where even that does not fit the Start
// button, the reset and the note docked under the scrolling part.
TEST_F(StartViewTest, TheFullRhythmHoldsFromTheLeastWindowUpAndOnlyALowerPageClosesUp)
{
    QList<Profile> list = useProfiles({QStringLiteral("Writing"), QStringLiteral("Reading")});
    list[0].allowedApps = {{QStringLiteral("a"), QStringLiteral("A")}};
    list[0].allowedDomains = {QStringLiteral("a.org"), QStringLiteral("b.org")};
    data->setProfiles(list);
    const int leastFull = StartView::leastFullHeight();
    EXPECT_EQ(leastFull, 680);
    for (const AppLanguage language : {AppLanguage::persian, AppLanguage::english, AppLanguage::german}) {
        screenshots::applyLook(language, ColorTheme::dusk);
        const Hosted hosted = makeHostedView({856, 820});
        StartView *const v = hosted.view;
        // From the page at the window's least width to a wide one.
        for (const int width : {776, 856, 1200}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(appLanguage::rawValue(language)).arg(width).toStdString());
            const auto show = [&](int height) {
                v->resize(width, height);
                settle();
            };
            const auto scrolls = [&](int height) {
                show(height);
                return v->scrollArea()->verticalScrollBar()->isVisible();
            };
            // The least height that holds what the page asks for.
            const auto least = [&](const std::function<bool(int)> &tooShort) {
                int holds = 2000, lower = 300;
                EXPECT_FALSE(tooShort(holds));
                EXPECT_TRUE(tooShort(lower));
                while (holds - lower > 1) {
                    const int middle = (holds + lower) / 2;
                    (tooShort(middle) ? lower : holds) = middle;
                }
                return holds;
            };
            QWidget *content = v->scrollArea()->widget();
            const auto contentBottom = [&] {
                int bottom = 0;
                for (QWidget *w : {static_cast<QWidget *>(v->note()), static_cast<QWidget *>(v->preview())})
                    bottom = std::max(bottom, w->mapTo(content, QPoint(0, w->height())).y());
                return bottom;
            };
            const auto top = [&] {
                return std::min(v->formColumn()->mapTo(content, QPoint()).y(),
                                v->preview()->mapTo(content, QPoint()).y());
            };
            // The full rhythm's content, measured on a tall page.
            show(2000);
            const int fullNeed = contentBottom() + StartView::kFullRhythm.bottom;

            for (const int height : {leastFull, leastFull + 1, leastFull + 40, leastFull + 124, fullNeed - 1, fullNeed,
                                     fullNeed + 1, fullNeed + 300}) {
                if (height < leastFull)
                    continue;
                const bool scrolled = scrolls(height);
                ASSERT_FALSE(v->isTight()) << height;
                ASSERT_FALSE(v->isDocked()) << height;
                EXPECT_EQ(top(), StartView::kFullRhythm.top) << height;
                EXPECT_EQ(scrolled, height < fullNeed) << height;
                // 34 under the content: at the end of the scrolling, or within the page.
                if (scrolled)
                    EXPECT_EQ(content->height(), contentBottom() + StartView::kFullRhythm.bottom) << height;
                else
                    EXPECT_LE(contentBottom() + StartView::kFullRhythm.bottom, height) << height;
            }

            const int full = least([&](int height) {
                show(height);
                return v->isTight();
            });
            const int fits = least([&](int height) {
                show(height);
                return v->isDocked();
            });
            EXPECT_EQ(full, std::min(leastFull, fullNeed));
            ASSERT_LE(fits, full);
            // Below the least window, the tighter rhythm where the full one does not fit, and no
            // scroll bar down to where even it does not fit.
            for (const int height : {full - 1, (full + fits) / 2, fits}) {
                if (height < fits || height >= full)
                    continue;
                ASSERT_FALSE(scrolls(height)) << height;
                EXPECT_TRUE(v->isTight()) << height;
                EXPECT_EQ(top(), StartView::kTightRhythm.top) << height;
                EXPECT_LE(contentBottom() + StartView::kTightRhythm.bottom, height) << height;
            }
            // Lower still, the Start button, the reset and the note stand below the scrolling
            // part, whole, and only the part above them scrolls. Start and the reset stand
            // under the form column, scroll bar or none, and the note beside them, so the
            // scrolling part keeps its height.
            for (const int height : {fits - 1, fits - 120}) {
                show(height);
                ASSERT_TRUE(v->isDocked()) << height;
                const QRect page = v->rect();
                for (QWidget *w : {static_cast<QWidget *>(v->startButton()), static_cast<QWidget *>(v->resetButton()),
                                   static_cast<QWidget *>(v->note())}) {
                    EXPECT_TRUE(w->isVisible()) << height;
                    const QRect at(w->mapTo(v, QPoint()), w->size());
                    EXPECT_TRUE(page.contains(at)) << height;
                    EXPECT_GE(at.top(), v->scrollArea()->geometry().bottom()) << height;
                }
                const QRect start(v->startButton()->mapTo(v, QPoint()), v->startButton()->size());
                const QRect note(v->note()->mapTo(v, QPoint()), v->note()->size());
                EXPECT_LT(note.top(), start.bottom()) << height;
                EXPECT_FALSE(note.intersects(start)) << height;
                const QRect column(v->formColumn()->mapTo(v, QPoint()), v->formColumn()->size());
                EXPECT_NEAR(start.center().x(), column.center().x(), 1)
                    << height << (v->scrollArea()->verticalScrollBar()->isVisible() ? " with" : " without")
                    << " the scroll bar";
            }
        }
    }
    screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
}

// --- The page after a change of what it shows -----------------------------------------

namespace {

enum class PageChange { deepToPomodoro, pomodoroToDeep, anotherProfile, anotherLanguage };

struct ChangeCase {
    std::string name;
    AppLanguage language;
    PageChange change;
    QSize page;
};
void PrintTo(const ChangeCase &c, std::ostream *os)
{
    *os << c.name;
}

// Each language, each change, on the page of a maximised window on a 1280x720, a 1366x768 and a
// 1920x1080 screen under a desktop panel: the page beside the rail, under the title and menu bars.
std::vector<ChangeCase> changeCases()
{
    const std::pair<const char *, AppLanguage> languages[] = {
        {"fa", AppLanguage::persian}, {"en", AppLanguage::english}, {"de", AppLanguage::german}};
    const std::pair<const char *, PageChange> changes[] = {{"deepToPomodoro", PageChange::deepToPomodoro},
                                                           {"pomodoroToDeep", PageChange::pomodoroToDeep},
                                                           {"anotherProfile", PageChange::anotherProfile},
                                                           {"anotherLanguage", PageChange::anotherLanguage}};
    const std::pair<const char *, QSize> screens[] = {
        {"1280x720", {1156, 640}}, {"1366x768", {1242, 688}}, {"1920x1080", {1796, 1000}}};
    std::vector<ChangeCase> cases;
    for (const auto &[languageName, language] : languages)
        for (const auto &[changeName, change] : changes)
            for (const auto &[screenName, page] : screens)
                cases.push_back(
                    {std::string(languageName) + "_" + changeName + "_" + screenName, language, change, page});
    return cases;
}

class StartPageAfterAChange : public StartViewTest, public ::testing::WithParamInterface<ChangeCase> {
protected:
    // The parts the pointer aims at, by name.
    static QList<std::pair<QString, QWidget *>> parts(const StartView &v)
    {
        QList<std::pair<QString, QWidget *>> out{{QStringLiteral("start"), v.startButton()},
                                                 {QStringLiteral("reset"), v.resetButton()},
                                                 {QStringLiteral("goal"), v.goalField()},
                                                 {QStringLiteral("modes"), v.preview()->modeSwitch()}};
        for (ChipButton *chip : v.chipBar()->chips())
            out.append({QStringLiteral("chip ") + chip->label(), chip});
        for (int i = 0; i < v.sliders().size(); ++i)
            out.append({QStringLiteral("slider %1").arg(i), v.sliders()[i]->slider()});
        return out;
    }
    static QRect inWindow(QWidget *w) { return {w->mapTo(w->window(), QPoint()), w->size()}; }
    // Where the parts stand, in the page.
    static std::string places(const StartView &v)
    {
        std::string out;
        for (const auto &[name, w] : parts(v)) {
            const QRect r(w->mapTo(&v, QPoint()), w->size());
            out += QStringLiteral("%1 %2,%3 %4x%5; ")
                       .arg(name)
                       .arg(r.x())
                       .arg(r.y())
                       .arg(r.width())
                       .arg(r.height())
                       .toStdString();
        }
        return out;
    }
    // A press and release where a user aims: the pointer goes there first.
    static void pressAt(QWidget *window, QPoint at)
    {
        QWindow *handle = window->windowHandle();
        QTest::mouseMove(handle, at);
        QTest::mousePress(handle, Qt::LeftButton, {}, at);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
    }
};

} // namespace

// After a change of what it shows (the mode, the profile, the language) Start and the reset
// stay where they stood, the page is laid out as a fresh page in that state, and presses where
// each of the other controls stood, as a user aiming at it makes them, start no session.
TEST_P(StartPageAfterAChange, StartStaysWhereItStoodAndAPressAtAnyOldPlaceStartsNothing)
{
    const ChangeCase &c = GetParam();
    QList<Profile> list = useProfiles({QStringLiteral("Writing"), QStringLiteral("Reading")});
    list[0].allowedApps = {{QStringLiteral("a"), QStringLiteral("A")}};
    list[0].allowedDomains = {QStringLiteral("a.org"), QStringLiteral("b.org")};
    list[0].mode = c.change == PageChange::deepToPomodoro ? SessionMode::deep : SessionMode::pomodoro;
    list[1].mode = c.change == PageChange::anotherProfile ? SessionMode::deep : SessionMode::pomodoro;
    data->setProfiles(list);
    screenshots::applyLook(c.change == PageChange::anotherLanguage
                               ? (c.language == AppLanguage::english ? AppLanguage::german : AppLanguage::english)
                               : c.language,
                           ColorTheme::dusk);
    const Hosted hosted = makeHostedView(c.page);
    StartView *const v = hosted.view;
    QList<std::pair<QString, QRect>> before;
    for (const auto &[name, w] : parts(*v))
        before.append({name, inWindow(w)});
    const QRect start = inWindow(v->startButton()), reset = inWindow(v->resetButton());
    const Qt::LayoutDirection direction = v->layoutDirection();
    if (c.change == PageChange::deepToPomodoro)
        screenshots::save(v,
                          QStringLiteral("start-page-") + QString::fromStdString(c.name) + QStringLiteral("-before"));

    switch (c.change) {
    case PageChange::deepToPomodoro: v->preview()->modeSwitch()->press(0); break;
    case PageChange::pomodoroToDeep: v->preview()->modeSwitch()->press(1); break;
    case PageChange::anotherProfile: QTest::mouseClick(v->chipBar()->chips()[1], Qt::LeftButton); break;
    case PageChange::anotherLanguage: screenshots::applyLook(c.language, ColorTheme::dusk); break;
    }
    settle();
    // Start and the reset keep their height on the page and their middle in the column; a
    // language of the other direction mirrors the columns, and them with it.
    const bool mirrored = v->layoutDirection() != direction;
    const QRect page(v->mapTo(v->window(), QPoint()), v->size());
    const auto samePlace = [&](QWidget *w, const QRect &was) {
        const QRect now = inWindow(w);
        const int middle = mirrored ? page.left() + page.right() - was.center().x() : was.center().x();
        return now.top() == was.top() && now.height() == was.height() && std::abs(now.center().x() - middle) <= 1;
    };
    EXPECT_TRUE(samePlace(v->startButton(), start));
    // The reset stands at the column's leading edge, however long its text.
    const auto leading = [](const QRect &r, Qt::LayoutDirection d) {
        return d == Qt::RightToLeft ? r.right() : r.left();
    };
    const QRect resetNow = inWindow(v->resetButton());
    const int resetEdge = mirrored ? page.left() + page.right() - leading(reset, direction) : leading(reset, direction);
    EXPECT_EQ(resetNow.top(), reset.top());
    EXPECT_NEAR(leading(resetNow, v->layoutDirection()), resetEdge, 1);
    // The page at each screen size in each language, before and after the switch.
    if (c.change == PageChange::pomodoroToDeep)
        screenshots::save(v, QStringLiteral("start-page-") + QString::fromStdString(c.name));

    {
        const Hosted hostedFresh = makeHostedView(c.page);
        StartView *const fresh = hostedFresh.view;
        if (c.change == PageChange::anotherProfile)
            fresh->choose(list[1].id);
        settle();
        ASSERT_EQ(fresh->sliders().size(), v->sliders().size());
        EXPECT_EQ(v->isTight(), fresh->isTight());
        EXPECT_EQ(v->isDocked(), fresh->isDocked());
        EXPECT_EQ(v->scrollArea()->verticalScrollBar()->isVisible(),
                  fresh->scrollArea()->verticalScrollBar()->isVisible());
        EXPECT_EQ(places(*v), places(*fresh));
    }

    // A slider held and let go moves nothing under the pointer.
    {
        const std::string held = places(*v);
        QSlider *slider = v->sliders().last()->slider();
        const QPoint at(slider->width() / 3, slider->height() / 2);
        QTest::mousePress(slider, Qt::LeftButton, {}, at);
        settle();
        EXPECT_EQ(places(*v), held) << "after the press";
        QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
        settle();
        EXPECT_EQ(places(*v), held) << "after the release";
    }

    // Every other control's old place, pressed as the user aims at it: none of them is Start.
    for (const auto &[name, rect] : before) {
        if (name == QLatin1String("start"))
            continue;
        SCOPED_TRACE(name.toStdString());
        pressAt(hosted.window.get(), rect.center());
        settle();
        EXPECT_FALSE(engine->isActive());
        EXPECT_TRUE(samePlace(v->startButton(), start));
    }
    // Start itself still answers where it stands.
    pressAt(hosted.window.get(), inWindow(v->startButton()).center());
    EXPECT_TRUE(engine->isActive());
}

INSTANTIATE_TEST_SUITE_P(Changes, StartPageAfterAChange, ::testing::ValuesIn(changeCases()),
                         [](const auto &info) { return info.param.name; });

// The page moves Start under a pointer at rest (here a goal that takes another line): a press
// there was aimed at what stood there and starts nothing; once the pointer moves, Start
// answers. A slider held and let go moves nothing under the pointer either.
TEST_F(StartViewTest, APressOnStartCountsOnlyWhenThePointerWasNotCarriedOntoIt)
{
    useProfiles({QStringLiteral("Writing")});
    const QString goal = QStringLiteral(
        "Finish the draft of the second chapter before lunch and send it to the editor for a first read");
    const Hosted hosted = makeHostedView({1156, 1000});
    StartView *const v = hosted.view;
    QWindow *window = hosted.window->windowHandle();
    const auto inWindow = [](QWidget *w) { return QRect(w->mapTo(w->window(), QPoint()), w->size()); };
    v->goalField()->setText(goal);
    settle();
    const QRect later = inWindow(v->startButton());
    v->goalField()->setText(QString());
    settle();
    ASSERT_GT(later.top(), inWindow(v->startButton()).top()) << "the goal's second line moves Start down";
    // Inside Start as it comes, below it as it stands.
    const QPoint rest(later.center().x(), later.bottom() - 2);
    ASSERT_FALSE(inWindow(v->startButton()).contains(rest));

    // The pointer rests where Start is about to come.
    QTest::mouseMove(window, rest);
    v->goalField()->setText(goal);
    settle();
    ASSERT_EQ(inWindow(v->startButton()), later);
    QTest::mousePress(window, Qt::LeftButton, {}, rest);
    QTest::mouseRelease(window, Qt::LeftButton, {}, rest);
    EXPECT_FALSE(engine->isActive());
    QTest::mouseClick(window, Qt::LeftButton, {}, rest);
    EXPECT_FALSE(engine->isActive()) << "a second press without a move";

    // Moved onto it by the user, Start starts the session.
    QTest::mouseMove(window, later.center());
    QTest::mouseClick(window, Qt::LeftButton, {}, later.center());
    EXPECT_TRUE(engine->isActive());
    EXPECT_EQ(engine->session()->intent, goal);
}
