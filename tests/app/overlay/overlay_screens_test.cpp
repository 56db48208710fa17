/*
 * Puts the engine into one overlay state after another and reads back what the screens show,
 * enable and pass on. The screen tests set an OverlayState, take the screen from makeView, and
 * then expect later changes of state, store or session to reach that same view without building it
 * again. The card, the return button and the thought field are also tested on their own. Time
 * stands still until a test moves the clock, and timers are fired by hand, so the order there is
 * clock, timer, expectation. Expected texts are either fixed English or taken from
 * AppStrings::current() at that moment.
 */
#include "app/overlay/back_to_work_screen.h"
#include "app/overlay/emergency_exit_screen.h"
#include "app/overlay/finished_screen.h"
#include "app/overlay/intent_card.h"
#include "app/overlay/locked_break_screen.h"
#include "app/overlay/overlay_screen.h"
#include "app/overlay/patient_return_button.h"
#include "app/overlay/secondary_screen.h"
#include "app/overlay/summary_tile.h"
#include "app/overlay/thought_field.h"
#include "app/overlay/warning_screen.h"
#include "app/ui/app_strings.h"
#include "app/ui/app_text_field.h"
#include "app/ui/clear_text_button_style.h"
#include "app/ui/overlay_label.h"
#include "app/ui/primary_pill_style.h"
#include "app/ui/quiet_link_style.h"
#include "app/ui/rotating_quote.h"
#include "core/warning_info.h"
#include "tests/app/overlay/overlay_fixture.h"

#include <QTimer>

namespace {

using namespace overlay_test;
using Kind = OverlayState::Kind;

// The session is running before the test body starts. A test that needs the time before any
// session derives from OverlayTest directly, as the one about the rest left does.
class ScreensTest : public OverlayTest {
protected:
    ScreensTest() { startSession(); }

    // Goes through setText, not through key presses, so a test that is about a key has to send it
    // with pressKey.
    void type(AppTextField *field, const QString &text) { field->setText(text); }
};

// ---------------------------------------------------------------- warning

TEST_F(ScreensTest, WarningSentenceIsolatesTheTargetAndStartsWithTheLanguagesMark)
{
    // U+200F is the right-to-left mark and U+200E the left-to-right one. The Persian row has a
    // Latin target and one English row a Persian target, so a mark chosen by the target's script
    // instead of the language would fail.
    const struct {
        AppLanguage language;
        QString target;
        QChar mark;
    } cases[] = {
        {AppLanguage::persian, QStringLiteral("Telegram"), QChar(0x200F)},
        {AppLanguage::english, QStringLiteral("تلگرام"), QChar(0x200E)},
        {AppLanguage::german, QStringLiteral("news.example"), QChar(0x200E)},
        {AppLanguage::english, QString(), QChar(0x200E)},
    };
    for (const auto &c : cases) {
        screenshots::applyLook(c.language, ColorTheme::dusk);
        // The language is not an argument here, so the look has to be applied before the sentence
        // is asked for.
        const QString s = WarningScreen::sentence(c.target);
        EXPECT_EQ(s.front(), c.mark);
        // U+2068 and U+2069 isolate the target, so its direction cannot reorder the words around
        // it. For the empty target the two characters stand next to each other and are still
        // expected.
        EXPECT_TRUE(s.contains(QChar(0x2068) + c.target + QChar(0x2069))) << s.toStdString();
        EXPECT_EQ(s, c.mark + AppStrings::current().canWait(QChar(0x2068) + c.target + QChar(0x2069)));
    }
}

TEST_F(ScreensTest, WarningShowsGoalTimeLeftAndTargetAsPlainText)
{
    runTo(5);
    // The target is a name from outside the strings and may look like markup. A label left to
    // guess its format could take it for rich text and drop the tags.
    engine->setOverlay(OverlayState::warning(warningAt(clock.now(), 5, QStringLiteral("<b>x</b> & y"))));
    OverlayView &v = makeView(true);
    WarningScreen *w = v.warningScreen();
    ASSERT_EQ(v.currentScreen(), w);
    EXPECT_EQ(w->sentenceLine()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(w->sentenceLine()->text().contains(QStringLiteral("<b>x</b> & y")));
    EXPECT_EQ(w->card()->labelLine()->text(), QStringLiteral("This session's work"));
    EXPECT_EQ(w->card()->intentLine()->text(), kGoal);
    // Guards the dereference in the next expectation, since status() may be empty.
    ASSERT_TRUE(engine->status());
    // The expected time comes from the engine itself, which works because the clock does not move
    // between drawing the card and this line.
    EXPECT_EQ(w->card()->detailLine()->text(), AppStrings::current().timeLeft(appLanguage::duration(
                                                   AppLanguage::english, engine->status()->remainingTotal)));
    EXPECT_TRUE(w->card()->detailLine()->isVisibleTo(w));
    EXPECT_EQ(categoryOf(w->quote()->text()), QuoteCategory::urge);
    EXPECT_EQ(w->endLink()->label(), QStringLiteral("End session"));
    EXPECT_EQ(w->endLink()->focusPolicy(), Qt::NoFocus);

    // The end link works during the pause.
    w->endLink()->click();
    EXPECT_EQ(engine->overlay().kind, Kind::emergencyExit);
    // The view made for the warning has to follow the engine to the new state by itself; makeView
    // is not called again.
    EXPECT_EQ(v.currentScreen(), v.emergencyExitScreen());
}

TEST_F(ScreensTest, IntentCardLeavesOutAnEmptyGoalAndAMissingDetail)
{
    IntentCard card(nullptr);
    // An intent is left out only when it is empty: three spaces still count as one. A detail is
    // left out only when it is nullopt: a present but empty string keeps its line.
    const struct {
        QString intent;
        std::optional<QString> detail;
        bool intentShown;
        bool detailShown;
    } cases[] = {
        {QStringLiteral("Write"), QStringLiteral("5 min"), true, true},
        {QString(), QStringLiteral("5 min"), false, true},
        {QStringLiteral("   "), std::nullopt, true, false},
        {QString(), QString(), false, true},
        {QString(), std::nullopt, false, false},
    };
    // A child of a hidden widget never reports itself visible, so the card must be on screen
    // before the lines are asked.
    card.show();
    for (const auto &c : cases) {
        // One card serves all rows, so a line hidden by one row has to come back in a later one,
        // as the intent does from the second row to the third.
        card.set(QStringLiteral("Label"), c.intent, c.detail);
        EXPECT_EQ(card.intentLine()->isVisible(), c.intentShown);
        EXPECT_EQ(card.detailLine()->isVisible(), c.detailShown);
        EXPECT_TRUE(card.labelLine()->isVisible());
    }
}

// ---------------------------------------------------------------- patient return button

TEST(PatientReturnButtonTest, ProgressFollowsThePauseAndIsClamped)
{
    // Progress is the elapsed time over the pause, kept within 0 and 1: 2.5 s of 5 s gives 0.5, 60
    // s gives 1, and 3 s before the start gives 0. A pause of 0 or -4 s counts as 0.1 s, so 0.05 s
    // is half of it and nothing divides by zero.
    const struct {
        double pause;
        double at; // seconds after the start
        double progress;
    } cases[] = {
        {5, 0, 0},      {5, 2.5, 0.5}, {5, 5, 1},    {5, 60, 1},      {5, -3, 0},
        {0, 0.05, 0.5}, {0, 0.1, 1},   {-4, 0.1, 1}, {-4, 0.05, 0.5},
    };
    for (const auto &c : cases) {
        const WarningInfo info = warningAt(1000, c.pause);
        // Instants such as 1000.05 have no exact binary form, so the quotient is compared with a
        // small tolerance.
        EXPECT_NEAR(PatientReturnButton::progressAt(info, 1000 + c.at), c.progress, 1e-9)
            << "pause " << c.pause << " at " << c.at;
    }
    WarningInfo nan = warningAt(1000, 5);
    // Comparisons with NaN are false, so a plain clamp could let it through to the painting. Such
    // a pause is expected to count as 0.1 s too: 0.05 s after the start gives 0.5.
    nan.pauseEndsAt = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NEAR(PatientReturnButton::progressAt(nan, 1000.05), 0.5, 1e-9);
}

TEST_F(ScreensTest, PatientButtonOpensOnlyWhenThePauseHasRunOut)
{
    // Counts how often the return action runs, which tells a refused click from an accepted one.
    int calls = 0;
    PatientReturnButton button(
        clock, [&] { ++calls; }, nullptr);
    button.setInfo(warningAt(clock.now(), 5));
    button.show();
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.sizeHint(), QSize(340, 56));
    // The painted text is what a screen reader hears.
    EXPECT_EQ(button.accessibleName(), AppStrings::current().breathing);

    clock.advance(2.5);
    // The button takes up the new time when its step timer fires; here 2.5 s of 5 s have passed.
    fire(button.stepTimer());
    EXPECT_DOUBLE_EQ(button.progress(), 0.5);
    EXPECT_FALSE(button.isEnabled());
    // A click during the pause has to be swallowed, so the counter stays at 0.
    button.click();
    EXPECT_EQ(calls, 0);

    clock.advance(2.5);
    fire(button.stepTimer());
    EXPECT_TRUE(button.isReady());
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.accessibleName(), AppStrings::current().backToWork);
    button.click();
    EXPECT_EQ(calls, 1);
    // Return never presses it: it takes no focus.
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);

    // Nothing latches: a clock set back shows the waiting state again.
    clock.advance(-4);
    // Of the 5 s that had passed, 1 s is left after the step back, so the pause is running once
    // more.
    fire(button.stepTimer());
    EXPECT_FALSE(button.isEnabled());

    // A new warning starts from its own start.
    clock.advance(4);
    // This warning began 1 s ago and pauses for 10 s, hence 0.1. No timer is fired in between:
    // setInfo itself must bring both the progress and the drawn value up to date, without gliding
    // down from the old warning's end.
    button.setInfo(warningAt(clock.now() - 1, 10));
    EXPECT_DOUBLE_EQ(button.progress(), 0.1);
    EXPECT_DOUBLE_EQ(button.shownProgress(), 0.1);

    // The step timer serves the painting, so it must not keep running for a hidden button.
    button.hide();
    EXPECT_FALSE(button.stepTimer()->isActive());
}

TEST_F(ScreensTest, PatientButtonAtTheLargestScale)
{
    QWidget root;
    // Set on the parent before the button is built, which has no scale of its own here. The plain
    // 340 by 56 becomes 510 by 84 at 1.5.
    OverlayScale::set(&root, 1.5);
    PatientReturnButton button(
        clock, [] {}, &root);
    EXPECT_EQ(button.sizeHint(), QSize(510, 84));
}

// ---------------------------------------------------------------- thought field

TEST_F(ScreensTest, ThoughtFieldParksWhatIsTyped)
{
    // White space is cut at both ends and kept inside, so "  two  words  " is stored with its
    // double space. If nothing remains, nothing is stored, whether by key or by button.
    const struct {
        const char *name;
        QString typed;
        bool byButton;
        std::optional<QString> stored;
    } cases[] = {
        {"return", QStringLiteral("message a friend"), false, QStringLiteral("message a friend")},
        {"button", QStringLiteral("message a friend"), true, QStringLiteral("message a friend")},
        {"outer spaces", QStringLiteral("  two  words  "), false, QStringLiteral("two  words")},
        {"markup stays text", QStringLiteral("<b>x</b>"), true, QStringLiteral("<b>x</b>")},
        {"empty", QString(), false, std::nullopt},
        {"spaces", QStringLiteral("   "), true, std::nullopt},
        {"line breaks and spaces", QStringLiteral(" \n \n\t"), false, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh field, so a "Saved" title from the row before cannot leak in. The
        // store is shared by all rows, which is why the count is compared with the one taken just
        // before.
        ThoughtField field(*data, nullptr);
        field.show();
        const qsizetype before = data->thoughts().size();
        type(field.field(), c.typed);
        if (c.byButton)
            field.saveButton()->click();
        else
            pressKey(field.field(), Qt::Key_Return);
        if (c.stored) {
            ASSERT_EQ(data->thoughts().size(), before + 1);
            // The newest thought stands first in the store.
            EXPECT_EQ(data->thoughts().first().text, *c.stored);
            EXPECT_TRUE(field.field()->text().isEmpty());
            EXPECT_TRUE(field.justSaved());
            EXPECT_EQ(field.saveButton()->label(), QStringLiteral("Saved"));
        } else {
            EXPECT_EQ(data->thoughts().size(), before);
            // What was refused stays in the field as typed, unlike a saved thought, which empties
            // it.
            EXPECT_EQ(field.field()->text(), c.typed);
            EXPECT_FALSE(field.justSaved());
            EXPECT_EQ(field.saveButton()->label(), QStringLiteral("Save"));
        }
    }
}

TEST_F(ScreensTest, SavedGoesBackTwoSecondsAfterTheEarliestSave)
{
    ThoughtField field(*data, nullptr);
    field.show();
    EXPECT_EQ(field.resetTimer()->interval(), 2000);
    type(field.field(), QStringLiteral("one"));
    field.save();
    type(field.field(), QStringLiteral("two"));
    field.save(); // 1.5 s later: the first save's reset still comes first
    EXPECT_TRUE(field.resetTimer()->isActive());
    // Fired by hand instead of waiting two seconds. One firing is enough to bring the title back,
    // though two thoughts were saved.
    fire(field.resetTimer());
    EXPECT_EQ(field.saveButton()->label(), QStringLiteral("Save"));
    EXPECT_EQ(data->thoughts().size(), 2);

    // Typing leaves the title alone; a new warning starts clean.
    type(field.field(), QStringLiteral("three"));
    field.save();
    type(field.field(), QStringLiteral("half typed"));
    // Text, title and timer all have to go back together: a timer left running could take away the
    // "Saved" title of the next warning too early.
    field.reset();
    EXPECT_TRUE(field.field()->text().isEmpty());
    EXPECT_EQ(field.saveButton()->label(), QStringLiteral("Save"));
    EXPECT_FALSE(field.resetTimer()->isActive());
}

// ---------------------------------------------------------------- emergency exit

class ExitTest : public ScreensTest {
protected:
    // Opens the exit with its wait ending the given seconds from now. The screen belongs to the
    // view made here, so the reference is good only while that view lives.
    EmergencyExitScreen &open(double wait)
    {
        engine->setOverlay(OverlayState::emergencyExit(clock.now() + wait));
        return *makeView(true).emergencyExitScreen();
    }
};

TEST_F(ExitTest, TheGateOpensAfterTheWaitWithTenCharactersOfReason)
{
    EmergencyExitScreen &screen = open(60);
    const QString tooShort = QStringLiteral("To end the session, write your reason a little more fully");
    // The gate needs the wait to be over and ten characters after trimming, counted as a reader
    // sees them. The family, the thumb and seven accented letters make nine, although the family
    // alone is eleven UTF-16 units. Ten letters with a combining accent make ten, although they
    // are twenty units.
    const struct {
        const char *name;
        double at; // seconds after opening
        QString reason;
        bool open;
        QString label;
    } cases[] = {
        {"waiting, long reason", 10, QStringLiteral("a real emergency"), false,
         QStringLiteral("End session becomes available in 1 min")},
        {"over, nine characters", 60, QStringLiteral("  123456789 \n"), false, tooShort},
        {"over, ten characters", 60, QStringLiteral("1234567890"), true, QStringLiteral("End session")},
        {"over, ten with inner space", 61, QStringLiteral("12345 7890"), true, QStringLiteral("End session")},
        {"over, only white space", 61, QStringLiteral(" \n\t          "), false, tooShort},
        {"emoji of several code points count once", 61,
         QStringLiteral("👩‍👩‍👧‍👦👍🏽ééééééé"), false, tooShort},
        {"combining marks count once", 61,
         QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"), true,
         QStringLiteral("End session")},
    };
    // The clock has not moved since the screen was opened, so opened + 60 is the very instant the
    // wait ends, and the gate must already be open then.
    const Instant opened = clock.now();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set from the opening, not advanced, so no row depends on the time of the row before.
        clock.set(opened + c.at);
        screen.reasonField()->setText(c.reason);
        fire(screen.gateTimer());
        EXPECT_EQ(screen.isGateOpen(), c.open);
        EXPECT_EQ(screen.endButton()->isEnabled(), c.open);
        EXPECT_EQ(screen.endButton()->label(), c.label);
        // The label changes its face with the gate: semi-bold when the session can be ended,
        // regular while the button only explains what is missing.
        EXPECT_EQ(screen.endButton()->font().family(),
                  AppFonts::font(c.open ? AppFontFace::semiBold : AppFontFace::regular, 16).family());
    }
}

TEST_F(ExitTest, TheHintNamesTheMinutesLeftRoundedUp)
{
    EmergencyExitScreen &screen = open(180);
    const Instant until = clock.now() + 180;
    // Any started minute counts as a whole one: 60.4 s reads 2 min, 60.0 s reads 1 min, and 3660 s
    // is 61 minutes, so 1 hr 1 min. With no time left the hint turns to the reason, which is empty
    // in this test.
    const struct {
        double left;
        const char *hint;
    } cases[] = {
        {180, "End session becomes available in 3 min"},
        {120.0, "End session becomes available in 2 min"},
        {60.4, "End session becomes available in 2 min"},
        {60.0, "End session becomes available in 1 min"},
        {0.4, "End session becomes available in 1 min"},
        {0, "To end the session, write your reason a little more fully"},
        {-500, "To end the session, write your reason a little more fully"},
        {3660, "End session becomes available in 1 hr 1 min"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(screen.exitHint(until - c.left), QString::fromUtf8(c.hint)) << c.left;
    screenshots::applyLook(AppLanguage::german, ColorTheme::dusk);
    // 5400 s are 90 minutes. The screen was built in English, so the hint must look up the
    // language when it is asked.
    EXPECT_TRUE(screen.exitHint(until - 5400).contains(QStringLiteral("1 Std. 30 Min.")));
}

TEST_F(ExitTest, EndingPassesTheReasonAsTypedAndStayingKeepsTheSession)
{
    EmergencyExitScreen &screen = open(60);
    EXPECT_TRUE(screen.reasonField()->text().isEmpty());
    EXPECT_EQ(screen.stayButton()->label(), QStringLiteral("I'll stay and continue"));
    screen.reasonField()->setText(QStringLiteral("half a reason"));
    screen.stayButton()->click();
    EXPECT_TRUE(engine->isActive());
    EXPECT_EQ(engine->overlay().kind, Kind::none);

    // A new exit starts with an empty reason.
    engine->setOverlay(OverlayState::emergencyExit(clock.now() + 60));
    // The same screen is used again, so the half-written reason has to be cleared as the new exit
    // comes in.
    EXPECT_TRUE(screen.reasonField()->text().isEmpty());
    clock.advance(61);
    // No timer is fired after the clock moved: the change of text alone has to check the gate
    // again, now 61 s into a 60 s wait.
    screen.reasonField()->setText(QStringLiteral("  the school called  \n"));
    ASSERT_TRUE(screen.endButton()->isEnabled());
    screen.endButton()->click();
    EXPECT_FALSE(engine->isActive());
    ASSERT_FALSE(data->history().isEmpty());
    // The record holds the reason without its outer spaces and line break; the words themselves
    // are unchanged.
    EXPECT_EQ(data->history().first().exitReason, QStringLiteral("the school called"));
}

// ---------------------------------------------------------------- locked break

TEST_F(ScreensTest, LockedBreakListsTheFirstFourOpenThoughts)
{
    QList<Thought> thoughts;
    for (int i = 0; i < 7; ++i) {
        Thought t(QStringLiteral("thought %1").arg(i), kT0);
        // Thoughts 1 and 4 are done, so 0, 2, 3, 5 and 6 are open. The first four of those are
        // shown and 6 is left out.
        t.done = (i == 1 || i == 4);
        thoughts.append(t);
    }
    data->setThoughts(thoughts);
    engine->setOverlay(OverlayState::lockedBreak());
    LockedBreakScreen *screen = makeView(true).lockedBreakScreen();
    // The rows below are picked by isVisible, which is false for all of them if the screen itself
    // is not up.
    ASSERT_TRUE(screen->isVisible());
    QStringList shown;
    for (OverlayLabel *row : screen->rows())
        if (row->isVisible())
            shown.append(row->text());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("thought 0"), QStringLiteral("thought 2"), QStringLiteral("thought 3"),
                                  QStringLiteral("thought 5")}));
    EXPECT_EQ(screen->cardHeading()->text(), QStringLiteral("Thoughts you kept"));
    EXPECT_EQ(categoryOf(screen->quote()->text()), QuoteCategory::rest);

    // Every thought done: no card at all.
    for (Thought &t : thoughts)
        t.done = true;
    // Changes the store while the break is showing; the card has to follow without a new state.
    data->setThoughts(thoughts);
    EXPECT_FALSE(screen->card()->isVisible());

    screen->backLink()->click();
    EXPECT_EQ(engine->overlay().kind, Kind::none);
    // Leaving a break early is not a return from a distraction, so the count stays untouched.
    EXPECT_EQ(engine->session()->returns, 0);
}

TEST_F(OverlayTest, RestLeftIsWholeMinutesRoundedUpAndGoneWithoutStatus)
{
    engine->setOverlay(OverlayState::lockedBreak());
    LockedBreakScreen *screen = makeView(true).lockedBreakScreen();
    // No session has been started in this test yet, so there is no time to show, and the rest line
    // must be hidden rather than empty.
    ASSERT_FALSE(engine->status().has_value());
    EXPECT_FALSE(screen->restLeft()->isVisible());
    EXPECT_TRUE(screen->title()->isVisible());
    startSession();
    runTo(1);
    ASSERT_TRUE(engine->status().has_value());
    EXPECT_TRUE(screen->restLeft()->isVisible());
    // The break counts down the current segment, not the whole session as the warning's card does.
    EXPECT_EQ(screen->restLeft()->text(), AppStrings::current().restLeft(appLanguage::duration(
                                              AppLanguage::english, engine->status()->remainingInSegment)));
    // Checks the English wording as well, which the comparison with AppStrings alone would not.
    EXPECT_TRUE(screen->restLeft()->text().endsWith(QStringLiteral(" of rest")));
}

// ---------------------------------------------------------------- back to work

TEST_F(ScreensTest, BackToWorkNamesTheRoundAndStartsWithReturn)
{
    runTo(1);
    engine->setOverlay(OverlayState::backToWork());
    OverlayView &v = makeView(true);
    BackToWorkScreen *screen = v.backToWorkScreen();
    EXPECT_EQ(screen->card()->labelLine()->text(), QStringLiteral("This round's work"));
    EXPECT_EQ(screen->card()->intentLine()->text(), kGoal);
    EXPECT_EQ(screen->card()->detailLine()->text(), QStringLiteral("25 min"));
    EXPECT_EQ(screen->startButton()->label(), QStringLiteral("Let's start"));
    const QString quote = screen->quote()->text();
    EXPECT_EQ(categoryOf(quote), QuoteCategory::returning);
    // The once-a-second redraws keep the quote.
    runTo(5);
    EXPECT_EQ(screen->quote()->text(), quote);
    // Key_Enter with the keypad modifier is the number pad's key, which Qt tells apart from
    // Key_Return; both have to start the round.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(v.handleKey(&enter));
    EXPECT_EQ(engine->overlay().kind, Kind::none);
    EXPECT_EQ(engine->session()->returns, 0);
}

// ---------------------------------------------------------------- summary

TEST_F(ScreensTest, SummaryTilesForDeepAndPomodoroRecords)
{
    // The values are in tile order: focused time, rounds if the record has them, returns, thoughts
    // kept. A deep record has no rounds and so three tiles, while 0 rounds is still a value and
    // keeps its tile.
    const struct {
        const char *name;
        AppLanguage language;
        double focused;
        std::optional<qint64> rounds;
        qint64 returns;
        QStringList values;
    } cases[] = {
        {"deep", AppLanguage::english, 5400, std::nullopt, 3, {"1 hr 30 min", "3", "2"}},
        {"pomodoro", AppLanguage::english, 3600, 4, 0, {"1 hr", "4", "0", "2"}},
        {"pomodoro without a round", AppLanguage::english, 59, 0, 1, {"1 min", "0", "1", "2"}},
        {"persian digits", AppLanguage::persian, 0, 12, 12, {"۰ دقیقه", "۱۲", "۱۲", "۲"}},
    };
    // Two stored thoughts give the last value of every row; the session record does not carry that
    // number.
    data->setThoughts({Thought(QStringLiteral("a"), kT0), Thought(QStringLiteral("b"), kT0)});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        screenshots::applyLook(c.language, ColorTheme::dusk);
        SessionRecord record;
        record.focusedSeconds = c.focused;
        record.completedRounds = c.rounds;
        record.returns = c.returns;
        engine->setOverlay(OverlayState::finished(record));
        FinishedScreen *screen = makeView(true).finishedScreen();
        QStringList values;
        for (SummaryTile *tile : screen->shownTiles())
            values.append(tile->value());
        // The Persian row compares the counts and their digits; mid(1) skips the duration in the
        // first tile.
        if (c.language == AppLanguage::persian)
            EXPECT_EQ(values.mid(1), c.values.mid(1));
        else
            EXPECT_EQ(values, c.values);
        EXPECT_EQ(values.size(), c.rounds ? 4 : 3);
        EXPECT_EQ(screen->shownTiles().last()->label(), AppStrings::current().thoughtsKept);
        EXPECT_EQ(screen->shownTiles().last()->accessibleName(), screen->shownTiles().last()->value()
                                                                     + AppStrings::current().listSeparator
                                                                     + AppStrings::current().thoughtsKept);
    }

    // The thoughts tile follows the store while the summary shows.
    FinishedScreen *screen = view->finishedScreen();
    // Persian is still the current language from the last row, so the third thought must appear as
    // a Persian digit.
    data->addThought(QStringLiteral("from the phone"));
    EXPECT_EQ(screen->shownTiles().last()->value(), QStringLiteral("۳"));
    screen->doneButton()->click();
    EXPECT_EQ(engine->overlay().kind, Kind::none);
}

// ---------------------------------------------------------------- secondary

TEST_F(ScreensTest, SecondaryScreenShowsTheGoalOnlyWhenThereIsOne)
{
    engine->setOverlay(OverlayState::lockedBreak());
    // A view made with false is that of a screen other than the main one and shows the secondary
    // screen.
    SecondaryScreen *screen = makeView(false).secondaryScreen();
    EXPECT_EQ(screen->goal()->text(), kGoal);
    EXPECT_EQ(screen->goal()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(screen->goal()->isVisible());
    EXPECT_EQ(categoryOf(screen->quote()->text()), QuoteCategory::rest);

    engine->setOverlay(OverlayState::none()); // while the shields fade: the urge set
    EXPECT_EQ(categoryOf(screen->quote()->text()), QuoteCategory::urge);
}

// Starts a session whose goal is empty, the counterpart to ScreensTest, where kGoal is expected on
// the cards.
class NoGoalTest : public OverlayTest {
protected:
    NoGoalTest() { startSession(SessionMode::deep, QString()); }
};

TEST_F(NoGoalTest, AnEmptyGoalLeavesOutEveryGoalLine)
{
    engine->setOverlay(OverlayState::warning(warningAt(clock.now(), 5)));
    EXPECT_FALSE(makeView(false).secondaryScreen()->goal()->isVisible());
    WarningScreen *warning = makeView(true).warningScreen();
    // Just the goal's line disappears; the card keeps its label.
    EXPECT_FALSE(warning->card()->intentLine()->isVisible());
    EXPECT_TRUE(warning->card()->labelLine()->isVisible());
}

} // namespace
