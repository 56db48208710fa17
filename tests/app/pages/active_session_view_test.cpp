// The active-session page over an engine wired to fakes: what it shows through a whole
// plan, when its quote changes and that it rests while hidden, the returns line, the End-session button and updates in
// place.
#include "app/main_window/active_session_view.h"
#include "app/ui/appearance.h"
#include "app/ui/card.h"
#include "app/ui/card_surface.h"
#include "app/ui/quiet_link_style.h"
#include "app/ui/rotating_quote.h"
#include "app/ui/themed_label.h"
#include "core/data_files.h"
#include "core/pomodoro_config.h"
#include "core/schedule.h"
#include "core/segment.h"
#include "tests/app/engine_fixture.h"
#include "tests/support/quote_sets.h"
#include "tests/support/screenshots.h"

#include <QApplication>
#include <QFile>
#include <QTest>

namespace {

using namespace engine_test;

// Builds a pomodoro session that starts at kT0, so a test's clock has to count from kT0 too. By
// default it has a goal text and no returns; an empty intent or a returns count has to be passed
// on purpose.
ActiveSession sessionOf(const QList<Segment> &segments, const QString &intent = QStringLiteral("chapter two"),
                        qint64 returns = 0)
{
    ActiveSession s(QStringLiteral("Writing"), SessionMode::pomodoro, intent, kT0, segments, {}, {});
    s.returns = returns;
    return s;
}

using testsupport::quoteSetOf;

// Runs a timer's timeout at once instead of waiting out its interval. The call goes by the
// signal's name because QTimer keeps timeout private to itself. Slots living in this thread have
// finished when it returns, so a test can read the new text on the next line. It works on a
// stopped timer as well, so it proves nothing about whether the timer is active.
void fire(QTimer *timer)
{
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

// The look is set for the whole process, not per page. Each test here starts in English because
// the expected texts are English, and TearDown puts Persian back so that a test that switched
// language leaves nothing behind for the next one.
class ActiveSessionViewTest : public EngineTest {
protected:
    ActiveSessionViewTest() { screenshots::applyLook(AppLanguage::english, ColorTheme::dusk); }
    void TearDown() override { screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk); }

    // The caller owns the page. It is built on the fixture's engine and data, so it should be gone
    // before the engine is replaced. Handling events after show() lets posted work run before the
    // test looks at anything.
    std::unique_ptr<ActiveSessionView> openPage()
    {
        auto page = std::make_unique<ActiveSessionView>(*engine, *data, motion);
        page->resize(900, 700);
        page->show();
        QApplication::processEvents();
        return page;
    }
    // The page in the first second of an hour of work begun at kT0.
    std::unique_ptr<ActiveSessionView> openPageAtWork()
    {
        clock.set(kT0);
        auto page = openPage();
        engine->begin(sessionOf({Segment{SegmentKind::work, 3600}}));
        // The quote makes its first draw from the event loop, not inside show(); without this pass
        // its text could still be empty when a test reads it.
        QApplication::processEvents();
        return page;
    }
};

// Walks the whole plan, 1500 + 300 + 1500 + 900 = 4200 seconds, by ticks alone. Each segment is
// entered by one jump from the tenth second of the one before, for example from 10 to 1501, so the
// change must not depend on a tick landing on the boundary.
TEST_F(ActiveSessionViewTest, WholePomodoroPlanShowsEachSegmentWithOneQuote)
{
    PomodoroConfig config;
    config.totalCycles = 2;
    config.cyclesBeforeLongBreak = 2;
    const QList<Segment> plan = Schedule::pomodoro(config); // 25 work, 5 short, 25 work, 15 long
    ASSERT_EQ(plan.size(), 4);
    clock.set(kT0);
    auto page = openPage();
    engine->begin(sessionOf(plan));

    struct Expect {
        QString word;
        QuoteCategory category;
        // Minutes are rounded up: at second 1 of the plan 4199 seconds are left, which reads as 1
        // hr 10 min; at 1501 there are 2699 left, which reads as 45 min.
        QString firstTimeLine; // one second into the segment
    };
    const QList<Expect> expected = {
        {QStringLiteral("This session's work"), QuoteCategory::returning,
         QStringLiteral("This part: 25 min, whole session: 1 hr 10 min")},
        {QStringLiteral("Break"), QuoteCategory::rest, QStringLiteral("This part: 5 min, whole session: 45 min")},
        {QStringLiteral("This session's work"), QuoteCategory::returning,
         QStringLiteral("This part: 25 min, whole session: 40 min")},
        {QStringLiteral("Break"), QuoteCategory::rest, QStringLiteral("This part: 15 min, whole session: 15 min")},
    };
    double start = 0;
    for (int i = 0; i < plan.size(); ++i) {
        SCOPED_TRACE(i);
        // Ten ticks in the segment's first seconds: one quote of the segment's set.
        QString shown;
        for (int t = 1; t <= 10; ++t) {
            tickAt(start + t);
            QApplication::processEvents();
            if (t == 1) {
                EXPECT_EQ(page->timeLabel()->text(), expected[i].firstTimeLine);
                // Taken only after the first tick's events are handled, when the segment's own
                // quote is in place; the later ticks are compared with it.
                shown = page->quote()->text();
            }
            EXPECT_EQ(page->quote()->text(), shown) << "tick " << t;
        }
        EXPECT_EQ(page->quote()->category(), expected[i].category);
        EXPECT_EQ(quoteSetOf(page->quote()->text()), expected[i].category);
        EXPECT_EQ(page->segmentLabel()->text(), expected[i].word);
        EXPECT_EQ(page->goalLabel()->text(), QStringLiteral("chapter two"));
        EXPECT_TRUE(page->card()->isVisible());
        // Runs through 1500, 1800, 3300 and finally 4200, so the tick after the loop falls one
        // second past the plan's end.
        start += plan[i].duration;
    }

    // The plan ends: only the button stays.
    tickAt(start + 1);
    EXPECT_FALSE(engine->isActive());
    EXPECT_FALSE(page->card()->isVisible());
    EXPECT_FALSE(page->quote()->isVisible());
    EXPECT_TRUE(page->endButton()->isVisible());
}

// The page's quote follows the desktop's setting it was given: without motion a new text
// simply takes the old one's place.
TEST_F(ActiveSessionViewTest, QuoteCrossFadesOnlyWhereMotionIsWelcome)
{
    auto page = openPageAtWork();
    RotatingQuote *quote = page->quote();
    // One page serves both rounds, since the setting is read at each change of text. With the
    // reduced round first, no fade from the other round is still running when isFading() has to be
    // false.
    for (const bool reduced : {true, false}) {
        SCOPED_TRACE(reduced ? "less motion" : "motion");
        motion.reduce = reduced;
        const QString before = quote->text();
        fire(quote->rotationTimer());
        EXPECT_NE(quote->text(), before);
        EXPECT_EQ(quote->isFading(), !reduced);
    }
}

TEST_F(ActiveSessionViewTest, QuoteTurnsEveryMinuteAndRestsWhileThePageIsHidden)
{
    auto page = openPageAtWork();
    RotatingQuote *quote = page->quote();
    const QString first = quote->text();
    EXPECT_EQ(quoteSetOf(first), QuoteCategory::returning);
    EXPECT_EQ(quote->rotationTimer()->interval(), 60000);
    // Ticks move the engine's clock but not the quote's timer, which counts real time. Fifty-nine
    // of them must leave the text alone; only the timer's own timeout turns it.
    for (int t = 1; t < 60; ++t)
        tickAt(t);
    EXPECT_EQ(quote->text(), first);
    fire(quote->rotationTimer());
    EXPECT_EQ(quoteSetOf(quote->text()), QuoteCategory::returning);

    // Half an hour behind other windows draws nothing and writes no deck.
    page->hide();
    EXPECT_FALSE(quote->rotationTimer()->isActive());
    // A draw reaches the file with a delay, so the deck is saved by hand here and again after the
    // hidden half hour. Otherwise the two readings could match merely because a write was still
    // pending.
    data->saveQuoteDeck();
    const QString deckPath = store->path(dataFile::quoteDeck());
    QFile deck(deckPath);
    ASSERT_TRUE(deck.open(QIODevice::ReadOnly));
    const QByteArray before = deck.readAll();
    deck.close();
    const QString hiddenText = quote->text();
    // Ticks from 60 to 1830 stay inside the 3600 seconds of work, so no change of segment can
    // account for a new text.
    for (int t = 60; t < 60 + 30 * 60; t += 30)
        tickAt(t);
    QApplication::processEvents();
    EXPECT_EQ(quote->text(), hiddenText);
    data->saveQuoteDeck();
    ASSERT_TRUE(deck.open(QIODevice::ReadOnly));
    EXPECT_EQ(deck.readAll(), before);
    deck.close();

    page->show();
    QApplication::processEvents();
    EXPECT_TRUE(quote->rotationTimer()->isActive());
    screenshots::applyLook(AppLanguage::german, ColorTheme::dusk);
    bool inGermanSet = false;
    // Compared with the German list itself, so a text from the right set in the wrong language
    // fails.
    for (QStringView s : quoteCategory::sentences(QuoteCategory::returning, AppLanguage::german))
        inGermanSet = inGermanSet || s == quote->text();
    EXPECT_TRUE(inGermanSet);
    EXPECT_EQ(page->segmentLabel()->text(), QStringLiteral("Daran arbeitest du"));
    EXPECT_TRUE(page->timeLabel()->text().startsWith(QStringLiteral("Diese Runde: noch ")));
    EXPECT_EQ(page->endButton()->label(), QStringLiteral("Sitzung beenden"));
    // A theme change is only colour.
    const QString german = quote->text();
    screenshots::applyLook(AppLanguage::german, ColorTheme::aurora);
    EXPECT_EQ(quote->text(), german);
}

TEST_F(ActiveSessionViewTest, ReturnsLineCountsInEachLanguage)
{
    struct Case {
        qint64 returns;
        AppLanguage language;
        // Without a value the label must be hidden, and its text is not looked at.
        std::optional<QString> line;
    };
    const QList<Case> cases = {
        {0, AppLanguage::english, std::nullopt},
        {1, AppLanguage::english, QStringLiteral("You've come back to work once so far.")},
        {3, AppLanguage::english, QStringLiteral("You've come back to work 3 times so far.")},
        {3, AppLanguage::german, QStringLiteral("Bisher 3-mal zur Arbeit zurückgekehrt.")},
        {1, AppLanguage::persian, QStringLiteral("تا اینجا ۱ بار برگشتی سر کار.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.returns);
        // The page of the round before went at the end of its scope, so the engine is replaced
        // while no page is using it.
        makeEngine();
        screenshots::applyLook(c.language, ColorTheme::dusk);
        clock.set(kT0);
        auto page = openPage();
        engine->begin(sessionOf({Segment{SegmentKind::work, 600}}, QStringLiteral("x"), c.returns));
        EXPECT_EQ(page->returnsLabel()->isVisible(), c.line.has_value());
        if (c.line) {
            EXPECT_EQ(page->returnsLabel()->text(), *c.line);
        }
    }
}

TEST_F(ActiveSessionViewTest, EmptyGoalLeavesTheGoalLineOut)
{
    clock.set(kT0);
    auto page = openPage();
    engine->begin(sessionOf({Segment{SegmentKind::work, 600}}, QString()));
    // isVisible() is also false when a parent is hidden, so the hidden goal line below means
    // something only once the card is known to show.
    EXPECT_TRUE(page->card()->isVisible());
    EXPECT_FALSE(page->goalLabel()->isVisible());
    EXPECT_TRUE(page->segmentLabel()->isVisible());
    EXPECT_TRUE(page->timeLabel()->isVisible());
}

TEST_F(ActiveSessionViewTest, EndSessionOpensTheExitOrEndsWhenOnlyBreaksRemain)
{
    // Without a session only the button shows, and it does nothing.
    {
        auto page = openPage();
        EXPECT_FALSE(page->card()->isVisible());
        EXPECT_FALSE(page->quote()->isVisible());
        EXPECT_TRUE(page->endButton()->isVisible());
        QTest::mouseClick(page->endButton(), Qt::LeftButton);
        EXPECT_TRUE(overlayCalls.isEmpty());
    }
    clock.set(kT0);
    auto page = openPage();
    engine->begin(sessionOf({Segment{SegmentKind::work, 600}, Segment{SegmentKind::shortBreak, 300}}));
    // Ten seconds in, work still remains: the click asks for the exit and the session runs on.
    tickAt(10);
    QTest::mouseClick(page->endButton(), Qt::LeftButton);
    EXPECT_EQ(engine->overlay().kind, OverlayState::Kind::emergencyExit);
    EXPECT_TRUE(engine->isActive());
    // Takes the exit overlay down again, so the next click meets a plain running session.
    engine->cancelEmergencyExit();

    tickAt(610); // in the break: no work ahead
    QTest::mouseClick(page->endButton(), Qt::LeftButton);
    EXPECT_FALSE(engine->isActive());
    EXPECT_FALSE(page->card()->isVisible());
}

TEST_F(ActiveSessionViewTest, TicksUpdateTheSameWidgetsAndTheTimeLineOncePerMinute)
{
    clock.set(kT0);
    auto page = openPage();
    engine->begin(sessionOf({Segment{SegmentKind::work, 1500}}));
    // Taken once the session is running. The later comparison is by pointer and order, so a widget
    // that was deleted and rebuilt with the same text would fail it.
    const QList<QObject *> before = page->findChildren<QObject *>();
    tickAt(30); // 24:30 left in the segment reads 25 minutes
    EXPECT_EQ(page->timeLabel()->text(), QStringLiteral("This part: 25 min, whole session: 25 min"));
    // Exactly 1440 seconds are left, a whole 24 minutes, so rounding up adds nothing.
    tickAt(60);
    EXPECT_EQ(page->timeLabel()->text(), QStringLiteral("This part: 24 min, whole session: 24 min"));
    EXPECT_EQ(page->findChildren<QObject *>(), before);
}

TEST_F(ActiveSessionViewTest, NarrowPageNarrowsTheCardAndWideOneStopsIt)
{
    clock.set(kT0);
    auto page = openPage();
    engine->begin(sessionOf({Segment{SegmentKind::work, 1500}},
                            QStringLiteral("Finish the second chapter of the book and send it to the editor")));
    QApplication::processEvents();
    // On a page 900 wide the card stops at this width instead of filling the page.
    EXPECT_EQ(page->card()->width(), 568);
    page->resize(420, 700);
    QApplication::processEvents();
    EXPECT_LE(page->card()->width(), 420);
    // More than one and a half line heights means the goal has wrapped onto a second line rather
    // than being cut off.
    EXPECT_GT(page->goalLabel()->height(), QFontMetrics(page->goalLabel()->font()).height() * 1.5);
}

TEST_F(ActiveSessionViewTest, Screenshots)
{
    clock.set(kT0);
    auto page = openPage();
    // A goal and two returns are given so that both optional lines are in the pictures.
    engine->begin(sessionOf({Segment{SegmentKind::work, 1500}}, QStringLiteral("Finish chapter two"), 2));
    tickAt(30);
    screenshots::saveAllLooks(page.get(), QStringLiteral("active-session"));
}

} // namespace
