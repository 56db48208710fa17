#include "app/stats/chart_card.h"
#include "app/stats/daily_chart.h"
#include "app/stats/project_bars.h"
#include "app/stats/recent_sessions.h"
#include "app/stats/stat_tile.h"
#include "app/stats/stats_view.h"
#include "app/ui/app_fonts.h"
#include "app/ui/app_strings.h"
#include "app/ui/icon_badge.h"
#include "app/ui/quiet_link_style.h"
#include "app/ui/segmented_bar.h"
#include "app/ui/soft_button_style.h"
#include "app/ui/theme_background.h"
#include "core/data_files.h"
#include "core/day_segment.h"
#include "core/project_slots.h"
#include "core/project_total.h"
#include "tests/app/stats/stats_fixture.h"
#include "tests/app/stats/stats_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>
#include <functional>

using namespace statsTest;

TEST_F(StatsWidgetTest, EmptyHistoryShowsZeroTilesAndTheNoSessionsText)
{
    StatsWindow w(*data);
    StatsView &view = *w.view;
    EXPECT_EQ(view.period(), StatsPeriod::week);
    EXPECT_EQ(tileValues(view), (QStringList{"0 min", "0", "0", "0"}));
    EXPECT_FALSE(view.clearButton()->isEnabled());
    EXPECT_TRUE(view.emptyLabel()->isVisible());
    EXPECT_EQ(view.emptyLabel()->text(), "No sessions recorded yet.");
    // A picture and the next step, as the empty thoughts page has.
    EXPECT_GE(view.emptyState()->height(), 200);
    const QList<IconBadge *> badges = view.emptyState()->findChildren<IconBadge *>();
    ASSERT_EQ(badges.size(), 1);
    EXPECT_TRUE(badges.first()->isVisible());
    EXPECT_TRUE(view.emptyNextStep()->isVisible());
    EXPECT_EQ(view.emptyNextStep()->text(), AppStrings::english().noSessionsYetNext);
    EXPECT_GT(view.emptyNextStep()->mapTo(&view, QPoint()).y(), view.emptyLabel()->mapTo(&view, QPoint()).y());
    EXPECT_FALSE(view.projectCard()->isVisible());
    EXPECT_FALSE(view.dailyCard()->isVisible());
    EXPECT_FALSE(view.recentSessions()->isVisible());
    EXPECT_FALSE(view.restoreNotice()->isVisible());

    click(view.clearButton());
    EXPECT_FALSE(view.isConfirmingReset());
    choose(view, StatsPeriod::all);
    EXPECT_EQ(view.period(), StatsPeriod::all);
    saveAllLooks(&w.background, "stats-empty");
}

TEST_F(StatsWidgetTest, EachPeriodShowsItsFiguresAndItsBlocks)
{
    data->setHistory({record("Writing", at(2026, 3, 20, 9), 3000, 2, 1),
                      record("Reading", at(2026, 3, 17, 9), 1800, std::nullopt, 2),
                      record("Writing", at(2026, 3, 1, 9), 600, 1, 0),
                      record("Reading", at(2025, 12, 1, 9), 900, std::nullopt, 5)});
    StatsWindow w(*data);
    StatsView &view = *w.view;
    const struct {
        StatsPeriod period;
        QStringList tiles;
        bool daily;
        int cards;
    } cases[] = {
        {StatsPeriod::today, {"50 min", "1", "2", "1"}, false, 1},
        {StatsPeriod::week, {"1 hr 20 min", "2", "2", "3"}, true, 2},
        {StatsPeriod::month, {"1 hr 30 min", "3", "3", "3"}, true, 3},
        {StatsPeriod::all, {"1 hr 45 min", "4", "3", "8"}, true, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(statsPeriod::rawValue(c.period).toStdString());
        choose(view, c.period);
        EXPECT_EQ(view.period(), c.period);
        EXPECT_EQ(tileValues(view), c.tiles);
        EXPECT_FALSE(view.emptyLabel()->isVisible());
        EXPECT_TRUE(view.projectCard()->isVisible());
        EXPECT_EQ(view.dailyCard()->isVisible(), c.daily);
        EXPECT_EQ(view.recentSessions()->shownCards(), c.cards);
        // Reading was used first over the whole history: slot 0 in every period.
        EXPECT_EQ(view.projectBars()->projectSlots().names(), (QList<QString>{"Reading", "Writing"}));
    }
    // History present but none in the period.
    data->setHistory({record("Writing", at(2025, 1, 1, 9))});
    choose(view, StatsPeriod::week);
    EXPECT_TRUE(view.emptyLabel()->isVisible());
    EXPECT_EQ(view.emptyLabel()->text(), "No sessions in this period.");
    EXPECT_EQ(view.emptyNextStep()->text(), AppStrings::english().noSessionsInRangeNext);
    EXPECT_TRUE(view.clearButton()->isEnabled());
    EXPECT_FALSE(view.projectCard()->isVisible());
}

// One rule for long values across the row: a focus time too long for its tile shrinks every
// value of the row to one size, and every value keeps room from the card's edge.
TEST_F(StatsWidgetTest, TheTilesOfARowShrinkTheirValuesTogether)
{
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    layout->setSpacing(12);
    QList<StatTile *> tiles;
    for (int i = 0; i < 4; ++i) {
        tiles.append(new StatTile(QStringLiteral("12"), QStringLiteral("Sessions"), &row));
        layout->addWidget(tiles.last(), 1);
    }
    for (StatTile *tile : tiles)
        tile->shareSizesWith(tiles);
    row.resize(560, 120);
    row.show();
    QApplication::processEvents();
    const int full = AppFonts::font(AppFontFace::semiBold, 22).pixelSize();
    for (StatTile *tile : tiles)
        EXPECT_EQ(tile->shownValueFont().pixelSize(), full);

    tiles[0]->setValue(QStringLiteral("10 hr 5 min"));
    const int shrunk = tiles[0]->shownValueFont().pixelSize();
    EXPECT_LT(shrunk, full);
    for (StatTile *tile : tiles)
        EXPECT_EQ(tile->shownValueFont().pixelSize(), shrunk);
    EXPECT_LE(QFontMetricsF(tiles[0]->shownValueFont()).horizontalAdvance(tiles[0]->value()),
              tiles[0]->width() - 2 * 12);

    tiles[0]->setValue(QStringLiteral("5 min"));
    for (StatTile *tile : tiles)
        EXPECT_EQ(tile->shownValueFont().pixelSize(), full);
}

// The page's own row of tiles shares one value size: where the week's focus time is too long
// for its tile, the short counts beside it shrink with it; where it fits, none shrinks.
TEST_F(StatsWidgetTest, ThePagesTilesShrinkTheirValuesTogether)
{
    QList<SessionRecord> history;
    for (int i = 0; i < 11; ++i)
        history.append(record("Writing", at(2026, 3, 14 + i % 7, 8 + 2 * (i / 7)), 3300));
    data->setHistory(history);
    StatsWindow w(*data);
    const int full = AppFonts::font(AppFontFace::semiBold, 22).pixelSize();
    const struct {
        int width;
        bool shrinks;
    } cases[] = {{760, false}, {600, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        w.background.resize(c.width, 1900);
        QApplication::processEvents();
        const QList<StatTile *> &tiles = w.view->tiles();
        ASSERT_EQ(tiles.first()->value(), "10 hr 5 min");
        const int shown = tiles.first()->shownValueFont().pixelSize();
        EXPECT_EQ(shown < full, c.shrinks);
        for (const StatTile *tile : tiles)
            EXPECT_EQ(tile->shownValueFont().pixelSize(), shown) << tile->value().toStdString();
    }
}

TEST_F(StatsWidgetTest, SwitchingTheLanguageKeepsThePeriod)
{
    data->setHistory({record("Writing", at(2026, 3, 20, 9), 3000, 2, 1)});
    StatsWindow w(*data);
    choose(*w.view, StatsPeriod::month);
    screenshots::applyLook(AppLanguage::german, ColorTheme::dawn);
    EXPECT_EQ(w.view->period(), StatsPeriod::month);
    const AppStrings &de = AppStrings::german();
    const SegmentedBar *bar = w.view->periodBar();
    EXPECT_EQ((QStringList{bar->title(0), bar->title(1), bar->title(2), bar->title(3)}),
              (QStringList{de.periodToday, de.periodWeek, de.periodMonth, de.periodAll}));
    EXPECT_EQ(bar->selectedIndex(), 2);
    EXPECT_EQ(w.view->tiles()[0]->value(), "50 Min.");
    screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
    EXPECT_EQ(w.view->tiles()[1]->value(), QStringLiteral("۱"));
    EXPECT_EQ(w.view->layoutDirection(), Qt::RightToLeft);
}

TEST_F(StatsWidgetTest, ClearBehindAConfirmationThenRestore)
{
    const QList<SessionRecord> history{record("Writing", at(2026, 3, 20, 9)), record("Reading", at(2026, 3, 19, 9))};
    data->setHistory(history);
    StatsWindow w(*data);
    StatsView &view = *w.view;

    click(view.clearButton());
    EXPECT_TRUE(view.isConfirmingReset());
    EXPECT_TRUE(view.resetConfirmation()->isVisible());
    click(view.clearButton());
    EXPECT_TRUE(view.isConfirmingReset());

    click(view.cancelButton());
    EXPECT_FALSE(view.resetConfirmation()->isVisible());
    EXPECT_EQ(data->history(), history);
    EXPECT_FALSE(QFile::exists(path(dataFile::historyCleared())));

    choose(view, StatsPeriod::month);
    click(view.clearButton());
    saveAllLooks(&w.background, "stats-confirm-clear");
    click(view.confirmButton());
    EXPECT_TRUE(data->history().isEmpty());
    EXPECT_EQ(data->clearedHistory(), history);
    EXPECT_EQ(readFile(path(dataFile::history())), "[]");
    EXPECT_FALSE(view.resetConfirmation()->isVisible());
    EXPECT_TRUE(view.restoreNotice()->isVisible());
    EXPECT_FALSE(view.clearButton()->isEnabled());
    EXPECT_EQ(view.emptyLabel()->text(), "No sessions recorded yet.");
    EXPECT_EQ(view.period(), StatsPeriod::month);
    saveAllLooks(&w.background, "stats-restore-notice");

    // A session recorded after the clear stays, merged by start time.
    const SessionRecord newer = record("Writing", at(2026, 3, 20, 14));
    data->prependHistory(newer);
    click(view.restoreButton());
    EXPECT_EQ(data->history(), (QList<SessionRecord>{newer, history[0], history[1]}));
    EXPECT_FALSE(view.restoreNotice()->isVisible());
    EXPECT_EQ(view.summary().sessions, 3);
    EXPECT_EQ(readFile(path(dataFile::historyCleared())), "[]");
}

// Closing the confirmation from the keyboard leaves the focus on the page where the user
// goes on: on "Restore" after a clear, on the clear button after Cancel.
TEST_F(StatsWidgetTest, AfterTheConfirmationTheFocusStaysOnThePage)
{
    data->setHistory({record("Writing", at(2026, 3, 20, 9)), record("Reading", at(2026, 3, 19, 9))});
    StatsWindow w(*data);
    StatsView &view = *w.view;
    w.background.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.background));
    const struct {
        const char *what;
        std::function<QAbstractButton *()> press;
        std::function<QAbstractButton *()> next;
    } cases[] = {
        {"cancel", [&] { return view.cancelButton(); }, [&] { return view.clearButton(); }},
        {"clear", [&] { return view.confirmButton(); }, [&] { return view.restoreButton(); }},
    };
    for (const auto &c : cases) {
        click(view.clearButton());
        ASSERT_TRUE(view.resetConfirmation()->isVisible()) << c.what;
        c.press()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(c.press(), Qt::Key_Space);
        EXPECT_FALSE(view.resetConfirmation()->isVisible()) << c.what;
        QAbstractButton *next = c.next();
        EXPECT_EQ(QApplication::focusWidget(), next) << c.what;
    }
    EXPECT_TRUE(data->history().isEmpty());
}

TEST_F(StatsWidgetTest, AFailedClearOrRestoreIsSaidOnItsCardAndNothingClaimsAClear)
{
    const QList<SessionRecord> history{record("Writing", at(2026, 3, 20, 9)), record("Reading", at(2026, 3, 19, 9))};
    data->setHistory(history);
    StatsWindow w(*data);
    StatsView &view = *w.view;

    // The backup is written, the emptied history is not: nothing was cleared.
    QFile::remove(path(dataFile::history()));
    ASSERT_TRUE(QDir(tmp.path()).mkdir(dataFile::history()));
    click(view.clearButton());
    click(view.confirmButton());
    QApplication::processEvents();
    EXPECT_EQ(data->history(), history);
    EXPECT_TRUE(view.resetConfirmation()->isVisible());
    EXPECT_TRUE(view.clearFailure()->isVisible());
    EXPECT_EQ(view.clearFailure()->text(), AppStrings::english().statsClearFailed);
    click(view.cancelButton());
    EXPECT_FALSE(view.restoreNotice()->isVisible()) << "the statistics were not cleared";
    saveAllLooks(&w.background, "stats-clear-failed");

    // Cleared for real, then the restore cannot write the history back.
    ASSERT_TRUE(QDir(tmp.path()).rmdir(dataFile::history()));
    click(view.clearButton());
    click(view.confirmButton());
    ASSERT_TRUE(data->history().isEmpty());
    EXPECT_FALSE(view.clearFailure()->isVisible());
    ASSERT_TRUE(view.restoreNotice()->isVisible());
    QFile::remove(path(dataFile::history()));
    ASSERT_TRUE(QDir(tmp.path()).mkdir(dataFile::history()));
    click(view.restoreButton());
    QApplication::processEvents();
    EXPECT_TRUE(data->history().isEmpty());
    EXPECT_TRUE(view.restoreNotice()->isVisible());
    EXPECT_TRUE(view.restoreFailure()->isVisible());
    EXPECT_EQ(view.restoreFailure()->text(), AppStrings::english().statsRestoreFailed);
    saveAllLooks(&w.background, "stats-restore-failed");
}

// A page left open moves to the new day: at midnight by its own timer, and after the
// machine slept through it at the next check, which is never more than a minute away.
TEST_F(StatsWidgetTest, AnOpenPageMovesToTheNewDayAtMidnightAndAfterAWake)
{
    data->setHistory({record("Writing", at(2026, 3, 20, 9), 1500)});
    clock.set(at(2026, 3, 20, 23, 59) + 59.5);
    StatsWindow w(*data);
    choose(*w.view, StatsPeriod::today);
    ASSERT_EQ(w.view->summary().sessions, 1);
    EXPECT_LE(w.view->dayCheckTimer()->interval(), 1000);

    clock.set(at(2026, 3, 21, 0, 0) + 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.view->summary().sessions == 0; }, 5000));
    EXPECT_TRUE(w.view->emptyLabel()->isVisible());
    EXPECT_EQ(w.view->emptyLabel()->text(), AppStrings::english().noSessionsInRange);

    // Midnight is a day away, yet the next check comes within a minute, as timers stand
    // still while the machine sleeps.
    choose(*w.view, StatsPeriod::week);
    EXPECT_GT(w.view->dayCheckTimer()->interval(), 0);
    EXPECT_LE(w.view->dayCheckTimer()->interval(), StatsView::kDayCheckMs);
    ASSERT_EQ(w.view->summary().days.last(), at(2026, 3, 21, 0, 0));
    // Woken two days later; the minute since the wake has passed.
    clock.set(at(2026, 3, 23, 8, 30));
    w.view->dayCheckTimer()->start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.view->summary().days.last() == at(2026, 3, 23, 0, 0); }, 5000));
    EXPECT_EQ(w.view->summary().sessions, 1);
}

// A check that finds the same day aims itself again: else a page left open would never see
// midnight after the first check of a long evening.
TEST_F(StatsWidgetTest, ADayCheckThatFindsTheSameDayIsAimedAgain)
{
    data->setHistory({record("Writing", at(2026, 3, 20, 9), 1500)});
    clock.set(at(2026, 3, 20, 22, 0));
    StatsWindow w(*data);
    choose(*w.view, StatsPeriod::today);
    QTimer *check = w.view->dayCheckTimer();
    ASSERT_TRUE(check->isActive());
    const QList<double> minutesLater{1, 60, 119};
    for (double minutes : minutesLater) {
        SCOPED_TRACE(minutes);
        clock.set(at(2026, 3, 20, 22, 0) + minutes * 60);
        QSignalSpy fired(check, &QTimer::timeout);
        check->start(0);
        ASSERT_TRUE(fired.wait(5000));
        EXPECT_TRUE(check->isActive()) << "the check was not aimed again";
        EXPECT_EQ(check->interval(), StatsView::kDayCheckMs);
        EXPECT_EQ(w.view->summary().sessions, 1);
    }
    // The last check aims at midnight itself, and finds the new day there.
    clock.set(at(2026, 3, 20, 23, 59) + 30);
    QSignalSpy fired(check, &QTimer::timeout);
    check->start(0);
    ASSERT_TRUE(fired.wait(5000));
    ASSERT_TRUE(check->isActive());
    EXPECT_EQ(check->interval(), 30'050);
}

// The day check is aimed a little past midnight, never before it (where it would find the same
// day and aim again at once, a timer that spins until midnight), and never more than a minute ahead.
TEST_F(StatsWidgetTest, TheDayCheckIsAimedJustPastMidnight)
{
    const struct {
        double secondsBeforeMidnight;
        int interval;
    } cases[] = {{0.5, 550}, {30, 30'050}, {59.5, 59'550}, {3600, StatsView::kDayCheckMs}};
    data->setHistory({record("Writing", at(2026, 3, 20, 9), 1500)});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.secondsBeforeMidnight);
        clock.set(at(2026, 3, 21, 0, 0) - c.secondsBeforeMidnight);
        StatsWindow w(*data);
        choose(*w.view, StatsPeriod::today);
        EXPECT_EQ(w.view->dayCheckTimer()->interval(), c.interval);
    }
}

TEST_F(StatsWidgetTest, RecentSessionsShowTheNewestThirty)
{
    QList<SessionRecord> history;
    for (int i = 0; i < 31; ++i)
        history.append(record(QStringLiteral("P%1").arg(i), kNow - 3600.0 * (i + 1), 1500, 1, 0));
    history[0].intent = QStringLiteral("Outline");
    history[0].exitReason = QStringLiteral("Fire alarm");
    data->setHistory(history);
    StatsWindow w(*data);
    RecentSessionsList *list = w.view->recentSessions();
    EXPECT_EQ(list->shownCards(), 30);
    EXPECT_EQ(list->heading()->text(), "Sessions");
    EXPECT_EQ(list->cardLines(0),
              (QStringList{"Outline", u"\u200E\u2068P0\u2069, 20 Mar, 25 min of focus, 1 full round, 0 returns"_qs,
                           u"\u200EEnded early: \u2068Fire alarm\u2069"_qs}));
    EXPECT_EQ(list->cardLines(29), (QStringList{"P29", u"\u200E19 Mar, 25 min of focus, 1 full round, 0 returns"_qs}));

    // Fewer records later: the extra cards hide.
    data->setHistory(history.mid(0, 2));
    EXPECT_EQ(list->shownCards(), 2);
}

TEST_F(StatsWidgetTest, RealisticMonthInEveryLook)
{
    data->setHistory(realisticMonth());
    StatsWindow w(*data, 2400);
    saveAllLooks(&w.background, "stats-week");
    choose(*w.view, StatsPeriod::month);
    EXPECT_EQ(w.view->dailyChart()->legendNames().size(), 6);
    saveAllLooks(&w.background, "stats-month");
    choose(*w.view, StatsPeriod::today);
    saveAllLooks(&w.background, "stats-today");
}

// A long history is summed on another thread: the page answers at once, and the figures that
// come back are those of the history, for every period.
TEST_F(StatsWidgetTest, ALongHistoryIsSummedOffTheMainThreadWithTheSameFigures)
{
    QList<SessionRecord> longHistory;
    const QList<SessionRecord> month = realisticMonth();
    for (int shift = 0; longHistory.size() < StatsView::kSummedAsideFrom + 100; ++shift)
        for (SessionRecord r : month) {
            r.id = QUuid::createUuid();
            r.startedAt -= shift * 40 * 86400.0;
            r.endedAt -= shift * 40 * 86400.0;
            longHistory.append(r);
        }
    data->setHistory(longHistory);
    StatsWindow w(*data);
    StatsView &view = *w.view;
    for (const StatsPeriod period : statsPeriod::allCases()) {
        SCOPED_TRACE(statsPeriod::rawValue(period).toStdString());
        QSignalSpy looked(&view, &StatsView::looked);
        view.setPeriod(period);
        if (view.isLooking()) {
            ASSERT_TRUE(looked.wait(60'000));
        }
        EXPECT_FALSE(view.isLooking());
        const StatsSummary expected(longHistory, period, kNow, utcZone);
        EXPECT_EQ(view.summary(), expected);
    }
    // A record added while a look is under way shows in the look that follows it.
    QSignalSpy looked(&view, &StatsView::looked);
    view.setPeriod(StatsPeriod::today);
    data->prependHistory(record("Writing", kNow - 600, 300));
    while (view.isLooking())
        ASSERT_TRUE(looked.wait(60'000));
    EXPECT_EQ(view.summary(), StatsSummary(data->history(), StatsPeriod::today, kNow, utcZone));
    data->waitForHistoryWrites();
    QSignalSpy written(data.get(), &AppData::unsavedFileSaved);
    if (data->isWritingHistory()) {
        ASSERT_TRUE(written.wait(60'000));
    }
}
