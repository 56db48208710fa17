// The floating timer: its texts through a session, its buttons, its window.
#include "app/panels/floating_timer.h"
#include "app/panels/floating_timer_view.h"
#include "app/panels/movable_panel.h"
#include "app/panels/write_thought_button.h"
#include "app/ui/analog_clock.h"
#include "app/ui/app_fonts.h"
#include "app/ui/app_strings.h"
#include "app/ui/soft_button_style.h"
#include "app/ui/themed_label.h"
#include "core/app_language.h"
#include "core/segment.h"
#include "tests/app/panels/panel_fixture.h"

#include <QFontMetricsF>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

namespace panels_test {
namespace {

using K = SegmentKind;

// The timer is built on the engine, stack, clock, settings and windows that the base fixture
// supplies, and its first callback only counts calls, so a test can see that a thought was parked
// without opening a panel for it.
class FloatingTimerTest : public PanelTest {
protected:
    FloatingTimerTest()
        : timer(
            *engine, stack, [this] { ++parks; }, clock, *settings, windows)
    {}
    FloatingTimerView *view() const { return timer.view(); }
    // Shows the timer and lets pending events run, for the tests that click on widgets or measure
    // them.
    void show()
    {
        timer.setVisible(true);
        settle();
    }
    // Declared ahead of the timer, so it is initialised before the object whose callback raises
    // it.
    int parks = 0;
    FloatingTimer timer;
};

struct RemainingCase {
    const char *name;
    double offset; // seconds after the start
    const char *text;
    // The share of the whole plan still to run, breaks included. The test dereferences it
    // unchecked, so each case must set it.
    std::optional<double> fraction;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of its raw bytes.
void PrintTo(const RemainingCase &c, std::ostream *os)
{
    *os << c.name;
}

class TimeLeftLine : public FloatingTimerTest, public ::testing::WithParamInterface<RemainingCase> {};

// Work 25, short break 5, work 25 minutes.
TEST_P(TimeLeftLine, FollowsThePlan)
{
    startSession(minutesPlan({{K::work, 25}, {K::shortBreak, 5}, {K::work, 25}}));
    timer.setVisible(true);
    tickAt(GetParam().offset);
    EXPECT_EQ(timer.text(), QString::fromUtf8(GetParam().text));
    const std::optional<double> fraction = view()->clock()->remainingFraction();
    // An assertion rather than an expectation, because the next line dereferences the value.
    ASSERT_TRUE(fraction.has_value());
    EXPECT_NEAR(*fraction, *GetParam().fraction, 1e-9);
}

// The line and the arc measure different things during a break. At 27 minutes the line counts to
// the break's end at 30 and says 3, while the fraction still covers the plan, 28 of 55 minutes. At
// 12:30 the 42.5 minutes left round up to 43, and the last 30 seconds still read as 1 minute.
INSTANTIATE_TEST_SUITE_P(Cases, TimeLeftLine,
                         ::testing::Values(
                             // Work shows the whole session's time left, breaks included; minutes round up.
                             RemainingCase{"work", 12 * 60 + 30, "43 min left", 42.5 / 55},
                             RemainingCase{"break", 27 * 60, "Break: 3 min", 28.0 / 55},
                             RemainingCase{"lastSeconds", 55 * 60 - 30, "1 min left", 0.5 / 55}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FloatingTimerTest, BreaksOfEveryKindShowTheBreaksTimeLeft)
{
    for (K kind : {K::shortBreak, K::longBreak, K::lockedBreak}) {
        // The old controller is destroyed first. Assigning the new one directly would construct it
        // while the old one was still alive on the same services.
        engine.reset();
        engine = std::make_unique<SessionController>(SessionController::Services{
            *data, clock, workspace, ticker, sound, watchdog, scripts, launcher, {}, noEndMarks, nullptr});
        // A timer of its own, because the fixture's was built on the controller just replaced. It
        // leaves scope at the end of each pass, before the next reset destroys the controller it
        // refers to.
        FloatingTimer own(
            *engine, stack, [] {}, clock, *settings, windows);
        startSession(minutesPlan({{K::work, 10}, {kind, 90}, {K::work, 10}}));
        // One minute into the 90-minute break, which starts at 10, so 89 minutes are left. The
        // text is asked for directly at the clock's time, with no tick in between.
        clock.set(kT0 + 11 * 60);
        EXPECT_EQ(own.view()->remainingText(clock.now()), QStringLiteral("Break: 1 hr 29 min"));
        // Thirty minutes into the break exactly 60 are left, and the text then drops the minutes
        // instead of saying zero.
        clock.set(kT0 + 10 * 60 + 30 * 60);
        EXPECT_EQ(own.view()->remainingText(clock.now()), QStringLiteral("Break: 1 hr"));
    }
}

TEST_F(FloatingTimerTest, OnceThePlanIsOverTheLineShowsZeroAndTheArcIsGone)
{
    startSession(minutesPlan({{K::work, 25}, {K::shortBreak, 5}, {K::work, 25}}));
    // The instant is handed straight to the view, one minute past the 55-minute plan, and no tick
    // runs. The text must therefore stop at zero by itself rather than go negative.
    view()->refresh(kT0 + 56 * 60);
    EXPECT_EQ(view()->remainingLine()->text(), QStringLiteral("0 min left"));
    // Zero, not an empty value: an empty fraction is what the clock holds when there is no session
    // at all.
    EXPECT_EQ(view()->clock()->remainingFraction(), std::optional<double>(0.0));
}

TEST_F(FloatingTimerTest, WithoutASessionOnlyTheTimeOfDayShows)
{
    view()->refresh(kT0);
    EXPECT_TRUE(view()->remainingLine()->text().isEmpty());
    EXPECT_FALSE(view()->clock()->remainingFraction().has_value());
    EXPECT_EQ(view()->timeLine()->text(),
              appLanguage::timeOfDay(AppLanguage::english, kT0, QTimeZone::systemTimeZone()));
    // The timer has not been shown here, so isVisible would be false. isVisibleTo asks whether the
    // button would appear once its view does.
    EXPECT_TRUE(view()->writeButton()->isVisibleTo(view()));
    EXPECT_TRUE(view()->endButton()->isVisibleTo(view()));
}

TEST_F(FloatingTimerTest, TicksUpdateTheSameWidgetsInPlace)
{
    startSession(minutesPlan({{K::work, 25}}));
    timer.setVisible(true);
    ThemedLabel *line = view()->remainingLine();
    // The list holds pointers in child order, so comparing it again after the ticks shows that no
    // widget was added, replaced or reordered.
    const QList<QWidget *> before = view()->findChildren<QWidget *>();
    tickAt(60);
    const QString first = line->text();
    // At 60 seconds 24 minutes are left, and at 61 the 23:59 left rounds up to 24 again, so the
    // text must not change.
    tickAt(61);
    EXPECT_EQ(line->text(), first);
    tickAt(5 * 60);
    EXPECT_EQ(line->text(), QStringLiteral("20 min left"));
    EXPECT_EQ(view()->findChildren<QWidget *>(), before);
}

TEST_F(FloatingTimerTest, LanguageChangesTheTextsAtOnce)
{
    startSession(minutesPlan({{K::work, 25}}));
    timer.setVisible(true);
    tickAt(60);
    // No tick follows the change of look, so the new texts checked below can only come from the
    // change itself.
    screenshots::applyLook(AppLanguage::german, ColorTheme::dusk);
    EXPECT_EQ(timer.text(), QStringLiteral("noch 24 Min."));
    EXPECT_EQ(view()->endButton()->label(), AppStrings::german().floatingEndSession);
    EXPECT_TRUE(view()->timeLine()->text().endsWith(QStringLiteral(" Uhr")));
    screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
    EXPECT_EQ(view()->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(view()->writeButton()->label(), AppStrings::persian().writeThought);
}

TEST_F(FloatingTimerTest, TheWriteButtonIsAtLeast46High)
{
    for (AppLanguage language : appLanguage::allCases()) {
        screenshots::applyLook(language, ColorTheme::dusk);
        timer.setVisible(true);
        // Carries out any pending layout now, so that the height read next belongs to this
        // language and not to the one before.
        view()->layout()->activate();
        EXPECT_GE(view()->writeButton()->height(), 46) << appLanguage::rawValue(language).toStdString();
    }
    // Puts English back, so the last language of the loop does not stay in force.
    screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
}

TEST_F(FloatingTimerTest, ALongTimeLeftShrinksToFourFifthsBeforeItIsCut)
{
    startSession(minutesPlan({{K::work, 10}, {K::lockedBreak, 90}, {K::work, 10}}));
    timer.setVisible(true);
    // One minute into the locked break, where the text has both hours and minutes and is long.
    const Instant now = kT0 + 11 * 60;
    const QString text = view()->remainingText(now);
    const QFont full = AppFonts::font(AppFontFace::regular, FloatingTimerView::kRemainingPoints);
    const double natural = QFontMetricsF(full).horizontalAdvance(text);
    ThemedLabel *line = view()->remainingLine();
    // Widths as shares of the text's width at full size. At 1.2 it fits as it is, at 0.9 it fits
    // once the font shrinks, and 0.6 lies below the four-fifths limit, so the text has to be cut
    // as well.
    const struct {
        double share;
        bool cut;
    } rooms[] = {{1.2, false}, {0.9, false}, {0.6, true}};
    for (const auto &room : rooms) {
        line->setFixedWidth(int(natural * room.share));
        view()->layout()->activate();
        // The line is fitted anew at its changed width by this refresh, at the same instant, so
        // only the room differs between passes.
        view()->refresh(now);
        const int size = line->font().pixelSize();
        EXPECT_EQ(line->text() == text, !room.cut) << room.share << ": " << line->text().toStdString();
        // The half pixel allows for a fractional text advance against a width in whole pixels.
        EXPECT_LE(QFontMetricsF(line->font()).horizontalAdvance(line->text()), line->width() + 0.5) << room.share;
        if (room.share >= 1)
            EXPECT_EQ(size, full.pixelSize());
        else
            EXPECT_LT(size, full.pixelSize()) << room.share;
        // Truncated to whole pixels like the font size itself, so rounding down at the limit still
        // passes.
        EXPECT_GE(size, int(full.pixelSize() * 0.8)) << room.share;
    }
}

TEST_F(FloatingTimerTest, ButtonsParkAThoughtAndOpenTheEmergencyExit)
{
    startSession(minutesPlan({{K::work, 25}, {K::shortBreak, 5}, {K::work, 25}}));
    show();
    QTest::mouseClick(view()->writeButton(), Qt::LeftButton, {}, view()->writeButton()->rect().center());
    EXPECT_EQ(parks, 1);
    const AppStrings &s = AppStrings::english();
    EXPECT_EQ(view()->writeButton()->toolTip(), s.writeThoughtHelp);
    // The end button does not end the session at once: it brings up the emergency exit overlay,
    // whose kind is checked next.
    QTest::mouseClick(view()->endButton(), Qt::LeftButton, {}, view()->endButton()->rect().center());
    EXPECT_EQ(engine->overlay().kind, OverlayState::Kind::emergencyExit);
    // The buttons never take the keyboard from the program in front.
    EXPECT_EQ(view()->writeButton()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(view()->endButton()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(view()->writeButton()->accessibleName(), s.writeThought);
    EXPECT_EQ(view()->endButton()->accessibleName(), s.floatingEndSession);
}

// One form, 580 x 86, whose lines read whole on one line in every language and plan, the
// buttons with their words beside them.
enum class Plan { pomodoro, longBreak, deep };
// Each plan brings out a different text: short minutes, a break of over an hour, and 180 minutes
// of work without a break.
QList<Segment> planOf(Plan plan)
{
    switch (plan) {
    case Plan::pomodoro: return minutesPlan({{K::work, 25}, {K::shortBreak, 5}, {K::work, 25}});
    case Plan::longBreak: return minutesPlan({{K::work, 10}, {K::lockedBreak, 90}, {K::work, 10}});
    case Plan::deep: return minutesPlan({{K::work, 180}});
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can still warn when a new plan is left out.
    return {};
}

struct FormCase {
    const char *name;
    AppLanguage language;
    Plan plan;
    double offset; // seconds after the start
};
void PrintTo(const FormCase &c, std::ostream *os)
{
    *os << c.name;
}

class OneForm : public FloatingTimerTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(OneForm, ShowsItsTextsWholeAndButtonsWithinReach)
{
    const FormCase &c = GetParam();
    // The look is set before the session and the timer are shown, so the form is laid out in the
    // case's language from the start.
    screenshots::applyLook(c.language, ColorTheme::dusk);
    startSession(planOf(c.plan));
    show();
    tickAt(c.offset);
    const Instant now = clock.now();
    const AppStrings &s = AppStrings::forLanguage(c.language);
    EXPECT_EQ(timer.panel()->size(), QSize(580, 86));
    EXPECT_EQ(view()->size(), QSize(580, 86));
    // The view's own text for this instant is the uncut one, so equality also proves that the
    // label did not shorten it. The wording itself is checked in the cases of TimeLeftLine.
    EXPECT_EQ(view()->remainingLine()->text(), view()->remainingText(now));
    EXPECT_EQ(view()->timeLine()->text(),
              s.clockAt(appLanguage::timeOfDay(c.language, now, QTimeZone::systemTimeZone())));
    for (ThemedLabel *line : {view()->timeLine(), view()->remainingLine()}) {
        EXPECT_FALSE(line->text().contains(QLatin1Char('\n')));
        EXPECT_LE(QFontMetricsF(line->font()).horizontalAdvance(line->text()), line->width() + 0.5)
            << line->text().toStdString();
        EXPECT_TRUE(view()->rect().contains(line->geometry())) << line->text().toStdString();
    }
    // The casts give both buttons their common base type, which the braced list needs to deduce a
    // single element type.
    for (StyledButton *button :
         {static_cast<StyledButton *>(view()->writeButton()), static_cast<StyledButton *>(view()->endButton())}) {
        // A button narrower than its size hint would have no room for its whole label.
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->label().toStdString();
        EXPECT_TRUE(view()->rect().contains(button->geometry()));
    }
    EXPECT_EQ(view()->writeButton()->label(), s.writeThought);
    EXPECT_EQ(view()->endButton()->label(), s.floatingEndSession);
    EXPECT_FALSE(view()->writeButton()->geometry().intersects(view()->endButton()->geometry()));
    screenshots::save(timer.panel(), QStringLiteral("floating-timer-case-") + QString::fromLatin1(c.name));
}

// The offsets pick the segment: in the pomodoro plan 12:30 is in the first work block, 27 minutes
// in the break, and 43 in the second work block with 12 minutes left. The deep plan at 37 minutes
// has 143 left, so its work text must hold hours too.
INSTANTIATE_TEST_SUITE_P(Cases, OneForm,
                         ::testing::Values(FormCase{"faWork", AppLanguage::persian, Plan::pomodoro, 12 * 60 + 30},
                                           FormCase{"faLastMinute", AppLanguage::persian, Plan::pomodoro, 55 * 60 - 30},
                                           FormCase{"faBreak", AppLanguage::persian, Plan::pomodoro, 27 * 60},
                                           FormCase{"faLongBreak", AppLanguage::persian, Plan::longBreak, 11 * 60},
                                           FormCase{"faDeep", AppLanguage::persian, Plan::deep, 37 * 60},
                                           FormCase{"enWork", AppLanguage::english, Plan::pomodoro, 12 * 60 + 30},
                                           FormCase{"enBreak", AppLanguage::english, Plan::pomodoro, 27 * 60},
                                           FormCase{"enLongBreak", AppLanguage::english, Plan::longBreak, 11 * 60},
                                           FormCase{"enDeep", AppLanguage::english, Plan::deep, 37 * 60},
                                           FormCase{"deWork", AppLanguage::german, Plan::pomodoro, 43 * 60},
                                           FormCase{"deBreak", AppLanguage::german, Plan::pomodoro, 27 * 60},
                                           FormCase{"deLongBreak", AppLanguage::german, Plan::longBreak, 11 * 60},
                                           FormCase{"deDeep", AppLanguage::german, Plan::deep, 37 * 60}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FloatingTimerTest, ShownAndHiddenOnRequestOnly)
{
    EXPECT_FALSE(timer.isVisible());
    timer.setVisible(true);
    // Showing twice must act once: the window is marked as floating a single time, as the count
    // below checks.
    timer.setVisible(true);
    EXPECT_TRUE(timer.isVisible());
    EXPECT_EQ(windows.floatingMarks, 1);
    timer.setVisible(false);
    timer.setVisible(false);
    EXPECT_FALSE(timer.isVisible());
    // Hiding leaves the panel its size.
    EXPECT_EQ(timer.panel()->size(), QSize(580, 86));
}

TEST_F(FloatingTimerTest, Screenshots)
{
    startSession(minutesPlan({{K::work, 25}, {K::shortBreak, 5}, {K::work, 25}}));
    show();
    tickAt(12 * 60 + 30);
    screenshots::saveAllLooks(timer.panel(), QStringLiteral("floating-timer"));
}

} // namespace
} // namespace panels_test
