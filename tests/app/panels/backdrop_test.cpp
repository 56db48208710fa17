// The backdrop over every screen: one panel per screen, its texts, its log lines.
#include "app/panels/backdrop_panel.h"
#include "app/panels/backdrop_view.h"
#include "app/panels/backdrop_windows.h"
#include "app/thought_hot_key.h"
#include "app/ui/analog_clock.h"
#include "app/ui/app_strings.h"
#include "app/ui/quiet_link_style.h"
#include "app/ui/rotating_quote.h"
#include "app/ui/themed_label.h"
#include "core/segment.h"
#include "tests/app/panels/panel_fixture.h"
#include "tests/fakes/fake_hot_key.h"
#include "tests/support/quote_sets.h"
#include "tests/support/screenshots.h"

#include <QGuiApplication>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace panels_test {
namespace {

using K = SegmentKind;

// Every test drives one BackdropWindows built on the base fixture's engine, data, clock, motion
// and windows. A test sets the motion, compositor or phone state on those objects and reads the
// result from the panels. The list of panels fills with setVisible(true) and empties with
// setVisible(false).
class BackdropTest : public PanelTest {
protected:
    // The engine and data are dereferenced here, so PanelTest must have them ready when its own
    // constructor ends; SetUp() would run too late.
    BackdropTest()
        : backdrop(
            *engine, *data, [this] { ++writes; }, clock, motion, windows)
    {}
    // Valid only while the backdrop is shown: hidden, the list is empty and at(i) is out of range.
    // A window that is no BackdropPanel gives null, and the tests use the result without a check.
    BackdropView *view(int i) const
    {
        auto *panel = qobject_cast<BackdropPanel *>(backdrop.windows().at(i).data());
        return panel ? panel->view() : nullptr;
    }
    int countLog(const QString &line) const { return int(logLines().count(line)); }

    // Counts calls of the callback given to the backdrop. It is declared first so that it is
    // already zero when the backdrop is built and outlives it.
    int writes = 0;
    BackdropWindows backdrop;
};

TEST_F(BackdropTest, OnePanelPerScreenCoveringItAndOneLogLine)
{
    startSession(minutesPlan({{K::work, 25}}));
    backdrop.setVisible(true);
    // The second call must change nothing: a rebuild would raise the marks below from 3 to 6 and
    // write a second log line.
    backdrop.setVisible(true);
    const QList<QScreen *> screens = QGuiApplication::screens();
    ASSERT_EQ(backdrop.windows().size(), screens.size());
    for (int i = 0; i < screens.size(); ++i) {
        QWidget *w = backdrop.windows().at(i);
        // geometry() is the whole screen, unlike availableGeometry(), which leaves out menu bars
        // and docks.
        EXPECT_EQ(w->geometry(), screens.at(i)->geometry());
        EXPECT_TRUE(w->isVisible());
        // The backdrop lies behind the other windows and must not take the keyboard from them.
        EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnBottomHint));
        // On macOS a Qt::Tool window disappears by default while its app is inactive, which is
        // just when the backdrop is needed.
        EXPECT_NE(w->windowType(), Qt::Tool);
    }
    EXPECT_EQ(windows.backdropMarks, 3);
    EXPECT_EQ(countLog(QStringLiteral("backdrop shown windows=3 coversScreens=true")), 1);

    backdrop.setVisible(false);
    backdrop.setVisible(false);
    EXPECT_TRUE(backdrop.windows().isEmpty());
    EXPECT_EQ(countLog(QStringLiteral("backdrop hidden")), 1);
}

TEST_F(BackdropTest, ContentGrowsWithTheScreenHeight)
{
    backdrop.setVisible(true);
    // 982, 1080 and 800 points high.
    EXPECT_DOUBLE_EQ(view(0)->scale(), 1.0);
    // 1080 points give 1.08, while 982 and 800 both stay at 1.0: the content grows on tall screens
    // but doesn't shrink on low ones.
    EXPECT_DOUBLE_EQ(view(1)->scale(), 1.08);
    EXPECT_DOUBLE_EQ(view(2)->scale(), 1.0);
    EXPECT_DOUBLE_EQ(view(1)->clock()->faceSize(), 210 * 1.08);
    // The box is 60 high at scale 1.0, so 60 * 1.08 = 64.8 rounds to 65.
    EXPECT_EQ(view(1)->writeButton()->size(), QSize(562, 65));
    // The quiet "End session" under it keeps the panels' own lower height, not a page button's.
    EXPECT_EQ(view(1)->endLink()->height(), qRound(36 * 1.08));
}

TEST_F(BackdropTest, TheClockShowsTheTimeLeftOnlyDuringASession)
{
    backdrop.setVisible(true);
    // isHidden() asks about the block's own hidden flag, so the answer doesn't hang on whether its
    // parents are on screen.
    EXPECT_TRUE(view(0)->remainingBlock()->isHidden());
    EXPECT_FALSE(view(0)->clock()->remainingFraction().has_value());
    startSession(minutesPlan({{K::work, 25}, {K::lockedBreak, 5}}));
    tickAt(61);
    EXPECT_FALSE(view(0)->remainingBlock()->isHidden());
    // 29 minutes less a second, rounded up.
    EXPECT_EQ(view(0)->remainingValue()->text(), QStringLiteral("29 min"));
    // The fraction counts the whole plan, break included: 1800 - 61 = 1739 seconds left, about
    // 0.966.
    EXPECT_NEAR(*view(0)->clock()->remainingFraction(), (30 * 60 - 61) / 1800.0, 1e-9);
}

using testsupport::quoteSetOf;

TEST_F(BackdropTest, TheQuoteTurnsEveryMinuteThroughItsSets)
{
    // One-minute segments put the borders at 60 and 120 seconds, so tickAt(61) lands in the break
    // and tickAt(121) in the second work segment.
    startSession(minutesPlan({{K::work, 1}, {K::lockedBreak, 1}, {K::work, 1}}));
    backdrop.setVisible(true);
    settle();
    RotatingQuote *quote = view(0)->quote();
    EXPECT_EQ(view(0)->quoteCategory(), QuoteCategory::urge);
    EXPECT_EQ(quote->rotationTimer()->interval(), 60000);
    EXPECT_DOUBLE_EQ(quote->fontSize(), 38 * view(0)->scale());
    EXPECT_EQ(quoteSetOf(quote->text()), QuoteCategory::urge);
    // The engine's ticks leave it alone; its own minute brings a returning text, then urge.
    const QString first = quote->text();
    // Stops at 59, one second short of the break, where the category would change the text for
    // another reason.
    for (int s = 1; s < 60; ++s)
        tickAt(s);
    EXPECT_EQ(quote->text(), first);
    // Fires the timer's signal by hand instead of waiting a minute. The direct connection runs the
    // slots before the call returns, so the new text can be read on the next line.
    QMetaObject::invokeMethod(quote->rotationTimer(), "timeout", Qt::DirectConnection);
    EXPECT_EQ(quoteSetOf(quote->text()), QuoteCategory::returning);
    QMetaObject::invokeMethod(quote->rotationTimer(), "timeout", Qt::DirectConnection);
    EXPECT_EQ(quoteSetOf(quote->text()), QuoteCategory::urge);

    // A locked break rests; a language change starts over in the new language at once.
    tickAt(61);
    EXPECT_EQ(view(0)->quoteCategory(), QuoteCategory::rest);
    EXPECT_EQ(quoteSetOf(quote->text()), QuoteCategory::rest);
    // Unlike urge, rest doesn't alternate with returning texts: the next turn is rest again.
    QMetaObject::invokeMethod(quote->rotationTimer(), "timeout", Qt::DirectConnection);
    EXPECT_EQ(quoteSetOf(quote->text()), QuoteCategory::rest);
    screenshots::applyLook(AppLanguage::german, ColorTheme::dusk);
    EXPECT_EQ(quoteSetOf(quote->text()), QuoteCategory::rest);
    tickAt(121);
    EXPECT_EQ(view(0)->quoteCategory(), QuoteCategory::urge);
    EXPECT_EQ(quoteSetOf(quote->text()), QuoteCategory::urge);
}

TEST_F(BackdropTest, TheGoalIsShownAsTypedAndOnlyWhenThereIsOne)
{
    // Holds both a tag and an ampersand, since a label that guesses its format would take this for
    // rich text and swallow the tags.
    startSession(minutesPlan({{K::work, 25}}), QStringLiteral("<i>finish</i> & ship"));
    backdrop.setVisible(true);
    EXPECT_FALSE(view(0)->goal()->isHidden());
    EXPECT_EQ(view(0)->goal()->text(), QStringLiteral("<i>finish</i> & ship"));
    EXPECT_EQ(view(0)->goal()->textFormat(), Qt::PlainText);
}

TEST_F(BackdropTest, AnEmptyGoalTakesNoRoom)
{
    startSession(minutesPlan({{K::work, 25}}), QString());
    backdrop.setVisible(true);
    EXPECT_TRUE(view(0)->goal()->isHidden());
}

TEST_F(BackdropTest, ThePhoneLineAppearsOnlyForAProblem)
{
    startSession(minutesPlan({{K::work, 25}}));
    backdrop.setVisible(true);
    for (auto state : {PhoneLink::LockState::idle, PhoneLink::LockState::sending, PhoneLink::LockState::locked,
                       PhoneLink::LockState::releasedByPhone}) {
        // The panel is already visible, so each state has to reach it without a tick or a new
        // setVisible().
        phone->setLock(state);
        EXPECT_TRUE(view(0)->phoneLine()->isHidden()) << int(state);
    }
    phone->setLock(PhoneLink::LockState::noAnswer);
    EXPECT_FALSE(view(0)->phoneLine()->isHidden());
    EXPECT_EQ(view(0)->phoneText()->text(), AppStrings::english().phoneNoAnswerDetail);
    // The line is already showing here, so this covers a change from one problem's text to the
    // other's.
    phone->setLock(PhoneLink::LockState::needsSetup);
    EXPECT_EQ(view(0)->phoneText()->text(), AppStrings::english().phoneNeedsSetup);
}

TEST_F(BackdropTest, ButtonsOpenTheThoughtPanelAndTheEmergencyExit)
{
    startSession(minutesPlan({{K::work, 25}}));
    backdrop.setVisible(true);
    view(1)->writeButton()->resize(view(1)->writeButton()->sizeHint());
    // Anywhere in the box counts, also its empty middle.
    QTest::mouseClick(view(1)->writeButton(), Qt::LeftButton, {}, view(1)->writeButton()->rect().center());
    EXPECT_EQ(writes, 1);
    // The two clicks go to different panels, neither of them the first, so the buttons must work
    // on the other screens too.
    QTest::mouseClick(view(2)->endLink(), Qt::LeftButton);
    EXPECT_EQ(engine->overlay().kind, OverlayState::Kind::emergencyExit);
}

TEST_F(BackdropTest, FadesOnlyWhereOpacityIsDrawnAndMotionIsWelcome)
{
    windows.compositor = true;
    backdrop.setVisible(true);
    // No events have run since the show, so the fade-in still stands at its starting value.
    EXPECT_DOUBLE_EQ(backdrop.windows().first()->windowOpacity(), 0.0);
    // A QPointer, because the panel is on its own after hiding and may be deleted; a plain pointer
    // would dangle unnoticed.
    const QPointer<QWidget> fading = backdrop.windows().first();
    backdrop.setVisible(false);
    // The panels leave the list at once; they fade on their own, out only: the fade-in
    // that was still running stops.
    EXPECT_TRUE(backdrop.windows().isEmpty());
    ASSERT_TRUE(fading);
    int running = 0;
    // Two animations running at once would both write the opacity, so exactly one may run and it
    // must end at 0.
    for (QPropertyAnimation *a : fading->findChildren<QPropertyAnimation *>())
        if (a->state() == QAbstractAnimation::Running) {
            ++running;
            EXPECT_EQ(a->endValue().toDouble(), 0.0);
        }
    EXPECT_EQ(running, 1);

    // The compositor is still on, so reduced motion alone must make the new panel opaque at once.
    motion.reduce = true;
    backdrop.setVisible(true);
    EXPECT_DOUBLE_EQ(backdrop.windows().first()->windowOpacity(), 1.0);
}

// The desktop's setting given to the backdrop reaches the quote on every panel.
TEST_F(BackdropTest, TheQuoteCrossFadesOnlyWhereMotionIsWelcome)
{
    startSession(minutesPlan({{K::work, 25}}));
    backdrop.setVisible(true);
    settle();
    for (int i = 0; i < backdrop.windows().size(); ++i) {
        RotatingQuote *quote = view(i)->quote();
        // Reduced motion comes first: after a turn with motion the cross-fade would still be
        // running, and isFading() could not show that the reduced turn started none.
        for (const bool reduced : {true, false}) {
            SCOPED_TRACE(std::to_string(i) + (reduced ? " less motion" : " motion"));
            motion.reduce = reduced;
            const QString before = quote->text();
            QMetaObject::invokeMethod(quote->rotationTimer(), "timeout", Qt::DirectConnection);
            EXPECT_NE(quote->text(), before);
            EXPECT_EQ(quote->isFading(), !reduced);
        }
    }
}

TEST_F(BackdropTest, UnchangedScreensDoNotRebuild)
{
    backdrop.setVisible(true);
    QWidget *first = backdrop.windows().first();
    // Announces a geometry change with the same geometry, so only a comparison with the panels'
    // present state can tell that nothing is to be done.
    for (QScreen *screen : QGuiApplication::screens())
        emit screen->geometryChanged(screen->geometry());
    settle();
    EXPECT_EQ(backdrop.windows().first(), first);
    EXPECT_EQ(int(logLines().count(QStringLiteral("backdrop shown windows=3 coversScreens=true"))), 1);
}

// Where the desktop holds the thought key, the box says so in its hint; the hint gives way
// and the prompt beside it is drawn whole, exactly as with the short key hint, on every
// screen and in every language.
TEST_F(BackdropTest, ThePromptStaysWholeWhenTheHotKeyIsTaken)
{
    startSession(minutesPlan({{K::work, 25}}));
    backdrop.setVisible(true);
    for (AppLanguage language : appLanguage::allCases()) {
        screenshots::applyLook(language, ColorTheme::dusk);
        for (int i = 0; i < backdrop.windows().size(); ++i) {
            SCOPED_TRACE(appLanguage::rawValue(language).toStdString() + " on screen " + std::to_string(i));
            QPushButton *box = view(i)->writeButton();
            // The size hint depends on the language's text, so the box is measured again after
            // each change of look.
            box->resize(box->sizeHint());
            // The leading end: the padding, the mark, the gap and the whole prompt.
            const double s = box->height() / 60.0;
            // With a box 65 high, s is about 1.083 and the fixed parts take 57.4; a prompt 200
            // wide makes 257.4, rounded up to 258, plus 2 spare pixels: 260.
            const int leading =
                int(std::ceil((22 + 19 + 12) * s
                              + QFontMetricsF(box->font()).horizontalAdvance(AppStrings::current().thoughtBoxPrompt)))
                + 2;
            const bool rtl = box->layoutDirection() == Qt::RightToLeft;
            // Right to left, the leading end is on the right: in a box 562 wide a strip of 260
            // starts at 302.
            const QRect prompt(rtl ? box->width() - leading : 0, 0, leading, box->height());
            ASSERT_FALSE(ThoughtHotKey::desktopHoldsKey());
            const QImage free = box->grab(prompt).toImage();
            {
                auto key = std::make_unique<fakes::FakeHotKey>();
                // Must be set before the move below, which leaves key empty.
                key->takenByDesktop = true;
                // Lives only in this inner block. Its end must free the key again, or the
                // ASSERT_FALSE of the next round fails.
                ThoughtHotKey taken(std::move(key), [] {});
                ASSERT_TRUE(ThoughtHotKey::desktopHoldsKey());
                const QImage held = box->grab(prompt).toImage();
                EXPECT_EQ(held, free) << "the prompt is drawn otherwise when the key is taken";
                // HasFailure() looks at the whole test so far, so after one mismatch the later
                // rounds save their pictures too.
                if (HasFailure())
                    screenshots::save(box,
                                      QStringLiteral("backdrop-box-key-taken-%1").arg(appLanguage::rawValue(language)));
            }
        }
    }
    screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
}

TEST_F(BackdropTest, Screenshots)
{
    startSession(minutesPlan({{K::work, 25}, {K::lockedBreak, 5}}), QStringLiteral("Finish chapter two of the thesis"));
    // 720 of 1800 seconds are gone, so the pictures show a clock partly run down, with 18 minutes
    // left.
    tickAt(12 * 60);
    backdrop.setVisible(true);
    // Brings up the phone line, so that the pictures show the column with goal, time left and
    // phone text together.
    phone->setLock(PhoneLink::LockState::needsSetup);
    QWidget *primary = backdrop.windows().first();
    screenshots::saveAllLooks(primary, QStringLiteral("backdrop"));
    // saveAllLooks() went back to Persian: the picture's name promises English.
    screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
    screenshots::save(backdrop.windows().at(1), QStringLiteral("backdrop-second-screen-en"));
    // The 800-point screen holds the whole column too.
    screenshots::applyLook(AppLanguage::german, ColorTheme::aurora);
    screenshots::save(backdrop.windows().at(2), QStringLiteral("backdrop-short-screen-de-aurora"));
}

} // namespace
} // namespace panels_test
