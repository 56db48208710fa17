// The start page after a change of what it shows, and presses the pointer did not aim at Start.

#include "app/main_window/chip_bar.h"
#include "app/main_window/plan_preview.h"
#include "app/main_window/reset_timings_button.h"
#include "app/main_window/start_view.h"
#include "app/main_window/time_slider.h"
#include "app/ui/app_text_field.h"
#include "app/ui/chip_button.h"
#include "app/ui/primary_pill_style.h"
#include "app/ui/segmented_bar.h"
#include "tests/app/main_window/start_view_fixture.h"
#include "tests/support/contrast.h"

#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <cmath>

using namespace mainwindow_test;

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
