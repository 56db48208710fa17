// The start page's profiles and goal: the allowed summary, the chips, and what Start hands over.

#include "app/main_window/chip_bar.h"
#include "app/main_window/plan_preview.h"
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
#include "tests/app/main_window/start_view_fixture.h"
#include "tests/support/contrast.h"

#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using namespace mainwindow_test;

namespace {

// The counts are the only thing that varies: app ids run app0, app1 and so on, while each site is
// the same example.org, so withCounts(1, 2) holds one app and one domain listed twice.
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

// With no apps the sites are left out of the summary: 0 apps and 3 sites still read "No apps".
// Singular and plural are chosen for each part on its own, and Persian expects its own digits.
TEST_F(StartViewTest, AllowedSummaryByCountsInEveryLanguage)
{
    struct Case {
        int apps, sites;
        const char16_t *en, *de, *fa;
    };
    const Case cases[] = {
        {0, 0, u"No apps", u"keine Apps", u"هیچ اپی"},
        {1, 0, u"1 app", u"1 App", u"۱ اپ"},
        {0, 3, u"No apps", u"keine Apps", u"هیچ اپی"},
        {1, 1, u"1 app and 1 site", u"1 App und 1 Website", u"۱ اپ و ۱ سایت"},
        {2, 5, u"2 apps and 5 sites", u"2 Apps und 5 Websites", u"۲ اپ و ۵ سایت"},
        // The same domain twice counts twice.
        {1, 2, u"1 app and 2 sites", u"1 App und 2 Websites", u"۱ اپ و ۲ سایت"},
        {12, 0, u"12 apps", u"12 Apps", u"۱۲ اپ"},
    };
    for (const Case &c : cases) {
        const Profile p = withCounts(c.apps, c.sites);
        // allowedSummary takes nothing but the profile, so the language comes from the
        // application's current look. Each switch therefore has to stand before the call it is
        // meant for.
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
    // The list is emptied before the view is built, so the hint has to come from the view's first
    // state and not from a later change.
    data->setProfiles({});
    auto v = makeView();
    EXPECT_TRUE(v->emptyText()->isVisible());
    EXPECT_FALSE(v->scrollArea()->isVisible());
    EXPECT_EQ(v->emptyText()->text(), AppStrings::english().createProfileFirst);
    // The same view stays open through the switch, so the hint must be translated again in place.
    screenshots::applyLook(AppLanguage::german, ColorTheme::aurora);
    EXPECT_EQ(v->emptyText()->text(), AppStrings::german().createProfileFirst);
    // The first profile made elsewhere brings the form.
    useProfiles({QStringLiteral("New")});
    EXPECT_TRUE(v->scrollArea()->isVisible());
    screenshots::save(v.get(), QStringLiteral("start-page-empty"));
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
        // Measured while the field is still empty, as the baseline for the growth check after
        // typing.
        const int oneLine = field->height();
        // Both edges are mapped into the view's coordinates, so they compare whatever parents the
        // two widgets have. Each call measures anew: a field ending at 200 with chips at 224 gives
        // 24, and still gives 24 once both edges have moved down by 40.
        const auto gapBelow = [&] {
            return v->chipBar()->mapTo(v.get(), QPoint()).y() - field->mapTo(v.get(), QPoint(0, field->height())).y();
        };
        const int gap = gapBelow();
        field->setFocus();
        QTest::keyClicks(field, goal);
        // The new height moves the widgets below, so pending layout work has to be delivered
        // before any geometry is read.
        QApplication::processEvents();
        QApplication::processEvents();
        const std::string what = appLanguage::rawValue(language).toStdString();
        // The wrap check below uses positions in the laid-out text as indexes into goal, which
        // holds only while the two strings are equal.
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
    // Later lines index chips up to 2, so a wrong count has to end the test here.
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
    // Four rounds of 40 minutes make 160 and the breaks add the other 30: 190 minutes, shown as
    // 3:10.
    EXPECT_EQ(v->preview()->ring()->lengthText(), QStringLiteral("3:10"));
}

TEST_F(StartViewTest, ChosenIdThatIsGoneFallsBackToTheFirstAndDuplicatesShowTheEarlier)
{
    // This is the test's own copy. Edits to it reach the view only through setProfiles.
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
    // Only the name changes, so the copy keeps A's id. The list is now A, C, Copy: chips 0 and 2
    // match the chosen id and chip 1 does not.
    list.last().name = QStringLiteral("Copy");
    data->setProfiles(list);
    v->choose(list[0].id);
    EXPECT_EQ(v->index(), 0);
    EXPECT_TRUE(v->chipBar()->chips()[0]->isSelected());
    EXPECT_TRUE(v->chipBar()->chips()[2]->isSelected());
    EXPECT_FALSE(v->chipBar()->chips()[1]->isSelected());
}

// Qt's own button texts read an ampersand as a shortcut mark, and rich text would swallow the
// tags. Names have to come through unchanged, and an empty name gives an empty label.
TEST_F(StartViewTest, ChipLabelsArePlainTextAndChipsAreNotRebuiltForARename)
{
    QList<Profile> list = useProfiles({QStringLiteral("R&D"), QString()});
    auto v = makeView();
    EXPECT_EQ(v->chipBar()->chips()[0]->label(), QStringLiteral("R&D"));
    EXPECT_EQ(v->chipBar()->chips()[1]->label(), QString());
    // The build count is kept along with the pointer, because a rebuilt chip could happen to be
    // allocated at the old address.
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
        // Each pass needs fresh profiles, since the drag below changes B's stored rounds.
        useProfiles({QStringLiteral("A"), QStringLiteral("B")});
        auto v = makeView();
        v->choose(profile(1).id);
        // Slider 3 is the number of rounds. Moving it makes B's plan differ from the default one,
        // so a session started from older timings would not match.
        drag(v->sliders()[3], {2});
        v->goalField()->setText(c.typed);
        v->startButton()->click();
        ASSERT_TRUE(engine->isActive());
        EXPECT_EQ(engine->session()->profileName, QStringLiteral("B"));
        EXPECT_EQ(engine->session()->intent, c.kept);
        // The plan is the one shown, with the edit just made.
        EXPECT_EQ(engine->session()->segments, profile(1).segments());
        // The session is ended in this order: ask, let the clock run on, then confirm with a
        // reason. The next pass depends on it, because a start during a running session is
        // ignored.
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
    // Called directly, so the state of the button plays no part. The second goal ends up nowhere:
    // the session keeps "first" and the field is cleared.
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
    // The key must neither start a session nor leave a line break in the goal, which is why the
    // text is compared as well.
    QTest::keyClick(v->goalField(), Qt::Key_Return);
    EXPECT_FALSE(engine->isActive());
    EXPECT_EQ(v->goalField()->text(), QStringLiteral("goal"));
}
