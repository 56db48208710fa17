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
#include "tests/app/panels/panel_fixture.h"

#include <QFontMetricsF>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

namespace panels_test {
namespace {

using K = SegmentKind;

class FloatingTimerTest : public PanelTest {
protected:
    FloatingTimerTest() : timer(*engine, stack, [this] { ++parks; }, clock, *settings, windows) {}
    FloatingTimerView *view() const { return timer.view(); }
    // Shows the timer beside a main window that leaves it a narrow margin, as on a laptop,
    // where it takes its compact form; the full form when `compact` is false.
    void showIn(bool compact)
    {
        if (compact) {
            mainWindow = std::make_unique<QWidget>();
            mainWindow->setGeometry(166, 40, 1180, 900);
            stack.keepClearOfMainWindow(mainWindow.get());
            mainWindow->show();
        }
        timer.setVisible(true);
        settle();
        ASSERT_EQ(view()->isCompact(), compact);
    }
    int parks = 0;
    FloatingTimer timer;
    std::unique_ptr<QWidget> mainWindow;
};

struct RemainingCase {
    const char *name;
    double offset; // seconds after the start
    const char *text;
    std::optional<double> fraction;
};
void PrintTo(const RemainingCase &c, std::ostream *os) { *os << c.name; }

class TimeLeftLine : public FloatingTimerTest, public ::testing::WithParamInterface<RemainingCase> {};

// Work 25, short break 5, work 25 minutes.
TEST_P(TimeLeftLine, FollowsThePlan)
{
    startSession(minutesPlan({{K::work, 25}, {K::shortBreak, 5}, {K::work, 25}}));
    timer.setVisible(true);
    tickAt(GetParam().offset);
    EXPECT_EQ(timer.text(), QString::fromUtf8(GetParam().text));
    const std::optional<double> fraction = view()->clock()->remainingFraction();
    ASSERT_TRUE(fraction.has_value());
    EXPECT_NEAR(*fraction, *GetParam().fraction, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimeLeftLine,
    ::testing::Values(
        // Work shows the whole session's time left, breaks included; minutes round up.
        RemainingCase{"work", 12 * 60 + 30, "43 min left", 42.5 / 55},
        RemainingCase{"break", 27 * 60, "Break: 3 min", 28.0 / 55},
        RemainingCase{"lastSeconds", 55 * 60 - 30, "1 min left", 0.5 / 55}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FloatingTimerTest, BreaksOfEveryKindShowTheBreaksTimeLeft)
{
    for (K kind : {K::shortBreak, K::longBreak, K::lockedBreak}) {
        engine.reset();
        engine = std::make_unique<SessionController>(SessionController::Services{
            *data, clock, workspace, ticker, sound, watchdog, scripts, launcher, {}});
        FloatingTimer own(*engine, stack, [] {}, clock, *settings, windows);
        startSession(minutesPlan({{K::work, 10}, {kind, 90}, {K::work, 10}}));
        clock.set(kT0 + 11 * 60);
        EXPECT_EQ(own.view()->remainingText(clock.now()), QStringLiteral("Break: 1 hr 29 min"));
        clock.set(kT0 + 10 * 60 + 30 * 60);
        EXPECT_EQ(own.view()->remainingText(clock.now()), QStringLiteral("Break: 1 hr"));
    }
}

TEST_F(FloatingTimerTest, OnceThePlanIsOverTheLineShowsZeroAndTheArcIsGone)
{
    startSession(minutesPlan({{K::work, 25}, {K::shortBreak, 5}, {K::work, 25}}));
    view()->refresh(kT0 + 56 * 60);
    EXPECT_EQ(view()->remainingLine()->text(), QStringLiteral("0 min left"));
    EXPECT_EQ(view()->clock()->remainingFraction(), std::optional<double>(0.0));
}

TEST_F(FloatingTimerTest, WithoutASessionOnlyTheTimeOfDayShows)
{
    view()->refresh(kT0);
    EXPECT_TRUE(view()->remainingLine()->text().isEmpty());
    EXPECT_FALSE(view()->clock()->remainingFraction().has_value());
    EXPECT_EQ(view()->timeLine()->text(),
              appLanguage::timeOfDay(AppLanguage::english, kT0, QTimeZone::systemTimeZone()));
    EXPECT_TRUE(view()->writeButton()->isVisibleTo(view()));
    EXPECT_TRUE(view()->endButton()->isVisibleTo(view()));
}

TEST_F(FloatingTimerTest, TicksUpdateTheSameWidgetsInPlace)
{
    startSession(minutesPlan({{K::work, 25}}));
    timer.setVisible(true);
    ThemedLabel *line = view()->remainingLine();
    const QList<QWidget *> before = view()->findChildren<QWidget *>();
    tickAt(60);
    const QString first = line->text();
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
        view()->layout()->activate();
        EXPECT_GE(view()->writeButton()->height(), 46) << appLanguage::rawValue(language).toStdString();
    }
    screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
}

TEST_F(FloatingTimerTest, ALongTimeLeftShrinksToFourFifthsBeforeItIsCut)
{
    startSession(minutesPlan({{K::work, 10}, {K::lockedBreak, 90}, {K::work, 10}}));
    timer.setVisible(true);
    const Instant now = kT0 + 11 * 60;
    const QString text = view()->remainingText(now);
    const QFont full = AppFonts::font(AppFontFace::regular, FloatingTimerView::kRemainingPoints);
    const double natural = QFontMetricsF(full).horizontalAdvance(text);
    ThemedLabel *line = view()->remainingLine();
    const struct {
        double share;
        bool cut;
    } rooms[] = {{1.2, false}, {0.9, false}, {0.6, true}};
    for (const auto &room : rooms) {
        line->setFixedWidth(int(natural * room.share));
        view()->layout()->activate();
        view()->refresh(now);
        const int size = line->font().pixelSize();
        EXPECT_EQ(line->text() == text, !room.cut) << room.share << ": " << line->text().toStdString();
        EXPECT_LE(QFontMetricsF(line->font()).horizontalAdvance(line->text()), line->width() + 0.5) << room.share;
        if (room.share >= 1)
            EXPECT_EQ(size, full.pixelSize());
        else
            EXPECT_LT(size, full.pixelSize()) << room.share;
        EXPECT_GE(size, int(full.pixelSize() * 0.8)) << room.share;
    }
}

class EitherForm : public FloatingTimerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EitherForm, ButtonsParkAThoughtAndOpenTheEmergencyExit)
{
    startSession(minutesPlan({{K::work, 25}, {K::shortBreak, 5}, {K::work, 25}}));
    showIn(GetParam());
    QTest::mouseClick(view()->writeButton(), Qt::LeftButton, {}, view()->writeButton()->rect().center());
    EXPECT_EQ(parks, 1);
    // Shown as an icon only, the tool tip names the button before it says what it does.
    const AppStrings &s = AppStrings::english();
    EXPECT_EQ(view()->writeButton()->toolTip(), GetParam() ? s.writeThought + u'\n' + s.writeThoughtHelp : s.writeThoughtHelp);
    QTest::mouseClick(view()->endButton(), Qt::LeftButton, {}, view()->endButton()->rect().center());
    EXPECT_EQ(engine->overlay().kind, OverlayState::Kind::emergencyExit);
    // The buttons never take the keyboard from the program in front.
    EXPECT_EQ(view()->writeButton()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(view()->endButton()->focusPolicy(), Qt::NoFocus);
    // Their words reach assistive technology in either form.
    EXPECT_EQ(view()->writeButton()->accessibleName(), AppStrings::english().writeThought);
    EXPECT_EQ(view()->endButton()->accessibleName(), AppStrings::english().floatingEndSession);
}

INSTANTIATE_TEST_SUITE_P(Forms, EitherForm, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? std::string("compact") : std::string("full"); });

// The compact form: a narrow column whose texts read whole in every language and whose
// buttons are marks with their words as tool tips.
enum class Plan { pomodoro, longBreak, deep };
QList<Segment> planOf(Plan plan)
{
    switch (plan) {
    case Plan::pomodoro: return minutesPlan({{K::work, 25}, {K::shortBreak, 5}, {K::work, 25}});
    case Plan::longBreak: return minutesPlan({{K::work, 10}, {K::lockedBreak, 90}, {K::work, 10}});
    case Plan::deep: return minutesPlan({{K::work, 180}});
    }
    return {};
}

struct CompactCase {
    const char *name;
    AppLanguage language;
    Plan plan;
    double offset; // seconds after the start
};
void PrintTo(const CompactCase &c, std::ostream *os) { *os << c.name; }

class CompactForm : public FloatingTimerTest, public ::testing::WithParamInterface<CompactCase> {};

TEST_P(CompactForm, ShowsItsTextsWholeAndButtonsWithinReach)
{
    const CompactCase &c = GetParam();
    screenshots::applyLook(c.language, ColorTheme::dusk);
    startSession(planOf(c.plan));
    showIn(true);
    tickAt(c.offset);
    const Instant now = clock.now();
    const AppStrings &s = AppStrings::forLanguage(c.language);
    EXPECT_EQ(timer.panel()->size(), QSize(FloatingTimerView::kCompactWidth, FloatingTimerView::kCompactHeight));
    // Whole: the line as shown is the text, only perhaps broken into two lines.
    const QString remaining = view()->remainingLine()->text();
    EXPECT_EQ(QString(remaining).replace(QLatin1Char('\n'), QLatin1Char(' ')), view()->remainingText(now))
        << remaining.toStdString();
    EXPECT_LE(remaining.count(QLatin1Char('\n')), 1);
    EXPECT_EQ(view()->timeLine()->text(),
              s.clockAt(appLanguage::timeOfDay(c.language, now, QTimeZone::systemTimeZone())));
    for (ThemedLabel *line : {view()->timeLine(), view()->remainingLine()}) {
        const QFontMetricsF fm(line->font());
        for (const QString &part : line->text().split(QLatin1Char('\n')))
            EXPECT_LE(fm.horizontalAdvance(part), line->width() + 0.5) << part.toStdString();
        EXPECT_TRUE(view()->rect().contains(line->geometry())) << line->text().toStdString();
        EXPECT_GE(line->height(), int(fm.height() * (1 + line->text().count(QLatin1Char('\n')))) - 1)
            << line->text().toStdString();
    }
    for (QPushButton *button : {static_cast<QPushButton *>(view()->writeButton()),
                                static_cast<QPushButton *>(view()->endButton())}) {
        EXPECT_GE(button->height(), 44);
        EXPECT_GE(button->width(), 44);
        EXPECT_TRUE(view()->rect().contains(button->geometry()));
    }
    EXPECT_FALSE(view()->writeButton()->geometry().intersects(view()->endButton()->geometry()));
    EXPECT_EQ(view()->writeButton()->accessibleName(), s.writeThought);
    EXPECT_EQ(view()->endButton()->accessibleName(), s.floatingEndSession);
    EXPECT_EQ(view()->endButton()->toolTip(), s.floatingEndSession);
    // The icon's words, the ones the thoughts page's hint points at, open its tool tip.
    EXPECT_TRUE(view()->writeButton()->toolTip().startsWith(s.writeThought + u'\n'));
    // The clock stands above the texts, the buttons below them.
    EXPECT_LE(view()->clock()->geometry().bottom(), view()->timeLine()->geometry().top());
    EXPECT_LE(view()->remainingLine()->geometry().bottom(), view()->writeButton()->geometry().top());
    screenshots::save(timer.panel(), QStringLiteral("floating-timer-compact-case-") + QString::fromLatin1(c.name));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompactForm,
    ::testing::Values(CompactCase{"faWork", AppLanguage::persian, Plan::pomodoro, 12 * 60 + 30},
                      CompactCase{"faLastMinute", AppLanguage::persian, Plan::pomodoro, 55 * 60 - 30},
                      CompactCase{"faBreak", AppLanguage::persian, Plan::pomodoro, 27 * 60},
                      CompactCase{"faLongBreak", AppLanguage::persian, Plan::longBreak, 11 * 60},
                      CompactCase{"faDeep", AppLanguage::persian, Plan::deep, 37 * 60},
                      CompactCase{"enWork", AppLanguage::english, Plan::pomodoro, 12 * 60 + 30},
                      CompactCase{"enBreak", AppLanguage::english, Plan::pomodoro, 27 * 60},
                      CompactCase{"enLongBreak", AppLanguage::english, Plan::longBreak, 11 * 60},
                      CompactCase{"enDeep", AppLanguage::english, Plan::deep, 37 * 60},
                      CompactCase{"deWork", AppLanguage::german, Plan::pomodoro, 43 * 60},
                      CompactCase{"deBreak", AppLanguage::german, Plan::pomodoro, 27 * 60},
                      CompactCase{"deLongBreak", AppLanguage::german, Plan::longBreak, 11 * 60},
                      CompactCase{"deDeep", AppLanguage::german, Plan::deep, 37 * 60}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FloatingTimerTest, TheFormFollowsThePanelBackAndForth)
{
    startSession(minutesPlan({{K::work, 25}}));
    showIn(true);
    tickAt(60);
    const QList<QWidget *> before = view()->findChildren<QWidget *>();
    mainWindow->hide();
    settle();
    EXPECT_FALSE(view()->isCompact());
    EXPECT_EQ(view()->size(), QSize(FloatingTimerView::kWidth, FloatingTimerView::kHeight));
    EXPECT_EQ(timer.text(), QStringLiteral("24 min left"));
    EXPECT_TRUE(view()->endButton()->toolTip().isEmpty());
    // The same parts, laid out again.
    EXPECT_EQ(view()->findChildren<QWidget *>(), before);
    EXPECT_GE(view()->writeButton()->width(), view()->writeButton()->sizeHint().width());
    mainWindow->show();
    settle();
    EXPECT_TRUE(view()->isCompact());
    EXPECT_EQ(view()->findChildren<QWidget *>(), before);
}

TEST_F(FloatingTimerTest, ShownAndHiddenOnRequestOnly)
{
    EXPECT_FALSE(timer.isVisible());
    timer.setVisible(true);
    timer.setVisible(true);
    EXPECT_TRUE(timer.isVisible());
    EXPECT_EQ(windows.floatingMarks, 1);
    timer.setVisible(false);
    timer.setVisible(false);
    EXPECT_FALSE(timer.isVisible());
    EXPECT_EQ(timer.panel()->size(), QSize(580, 86));
}

TEST_P(EitherForm, Screenshots)
{
    startSession(minutesPlan({{K::work, 25}, {K::shortBreak, 5}, {K::work, 25}}));
    showIn(GetParam());
    tickAt(12 * 60 + 30);
    screenshots::saveAllLooks(timer.panel(), GetParam() ? QStringLiteral("floating-timer-compact")
                                                        : QStringLiteral("floating-timer"));
}

} // namespace
} // namespace panels_test
