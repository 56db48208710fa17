#include "app/stats/chart_card.h"
#include "app/stats/daily_chart.h"
#include "app/stats/project_bars.h"
#include "app/stats/recent_sessions.h"
#include "app/stats/stat_tile.h"
#include "app/stats/stats_paint.h"
#include "app/stats/stats_view.h"
#include "app/ui/app_fonts.h"
#include "app/ui/app_strings.h"
#include "app/ui/icon_badge.h"
#include "app/ui/page.h"
#include "app/ui/quiet_link_style.h"
#include "app/ui/segmented_bar.h"
#include "app/ui/soft_button_style.h"
#include "app/ui/theme_background.h"
#include "app/ui/themed_label.h"
#include "core/data_files.h"
#include "core/day_segment.h"
#include "core/project_slots.h"
#include "core/project_total.h"
#include "tests/app/stats/stats_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

using namespace statsTest;

namespace {

// The page in a themed window tall enough to show all of it.
struct Window {
    ThemeBackground background;
    StatsView *view;
    Window(AppData &data, int height = 1900)
    {
        auto *layout = new QVBoxLayout(&background);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new StatsView(data, &background);
        view->setTimeZone(utcZone);
        layout->addWidget(view);
        background.resize(760, height);
        background.show();
        QApplication::processEvents();
    }
};

QStringList tileValues(const StatsView &view)
{
    QStringList out;
    for (const StatTile *t : view.tiles())
        out << t->value();
    return out;
}

void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// The pointer comes to `at` over `w` with no button held, as the window hands a move on: at
// once, wherever the desktop's own pointer stands and whether or not that point is on screen.
void hover(QWidget *w, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

void choose(StatsView &view, StatsPeriod period)
{
    SegmentedBar *bar = view.periodBar();
    const int index = int(statsPeriod::allCases().indexOf(period));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->segmentRect(index).center().toPoint());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(StatsWidgetTest, EmptyHistoryShowsZeroTilesAndTheNoSessionsText)
{
    Window w(*data);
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
    Window w(*data);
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
    Window w(*data);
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
    Window w(*data);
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
    Window w(*data);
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
    Window w(*data);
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
    Window w(*data);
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

TEST_F(StatsWidgetTest, AFewMinutesStillGetAScaleAndAnEmptyChartNone)
{
    {
        Window w(*data);
        EXPECT_TRUE(w.view->dailyChart()->canvas()->minuteLabels().isEmpty());
    }
    data->setHistory({record("Writing", at(2026, 3, 20, 9), 60), record("Reading", at(2026, 3, 19, 9), 180)});
    Window w(*data);
    const QStringList labels = w.view->dailyChart()->canvas()->minuteLabels();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.first(), QStringLiteral("1 min"));
    screenshots::save(&w.background, QStringLiteral("stats-few-minutes"));
}

// A day far taller than any real one (five sessions of a hundred hours, or a value held
// in memory that no file could bring) gets a scale of as many labels as the axis holds,
// each clear of the next, and the page answers at once.
TEST_F(StatsWidgetTest, ATallDayGetsOnlyTheLabelsTheAxisHolds)
{
    const double labelHeight = QFontMetricsF(AppFonts::font(AppFontFace::regular, 14)).height();
    const struct {
        const char *name;
        double focused;
        int sessions;
    } cases[] = {{"fiveHundredHours", 100 * 3600.0, 5}, {"largestDouble", 1.7e308, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QList<SessionRecord> history;
        for (int i = 0; i < c.sessions; ++i)
            history.append(record("Writing", at(2026, 3, 20, 9) - i, c.focused));
        data->setHistory(history);
        Window w(*data);
        const DailyChartCanvas *canvas = w.view->dailyChart()->canvas();
        const QStringList labels = canvas->minuteLabels();
        ASSERT_FALSE(labels.isEmpty());
        const double plotHeight = canvas->geometry().plot().height();
        EXPECT_LE(double(labels.size()) * labelHeight, plotHeight / dailyChart::kYDomainHeadroom)
            << labels.join(", ").toStdString();
        if (c.sessions == 5)
            screenshots::save(&w.background, QStringLiteral("stats-tall-day"));
    }
}

// A page left open moves to the new day: at midnight by its own timer, and after the
// machine slept through it at the next check, which is never more than a minute away.
TEST_F(StatsWidgetTest, AnOpenPageMovesToTheNewDayAtMidnightAndAfterAWake)
{
    data->setHistory({record("Writing", at(2026, 3, 20, 9), 1500)});
    clock.set(at(2026, 3, 20, 23, 59) + 59.5);
    Window w(*data);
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
        Window w(*data);
        choose(*w.view, StatsPeriod::today);
        EXPECT_EQ(w.view->dayCheckTimer()->interval(), c.interval);
    }
}

TEST_F(StatsWidgetTest, LongLegendNamesEndWithAnEllipsisInTheirOwnDirection)
{
    const QStringList names{
        QStringLiteral("A project with a very long name indeed, longer than any legend item may be"),
        QStringLiteral("نام یک پروژهٔ بسیار طولانی برای آزمودن که از هر بخش راهنما بلندتر است و باز هم ادامه دارد"),
        QStringLiteral("Another rather long project name here, which goes on past the widest item")};
    QList<SessionRecord> history;
    for (int i = 0; i < names.size(); ++i)
        history << record(names[i], at(2026, 3, 20 - i, 9));
    data->setHistory(history);
    Window w(*data);
    DailyChart *chart = w.view->dailyChart();
    ASSERT_TRUE(chart->legend()->isVisible());
    int elided = 0;
    for (ThemedLabel *label : chart->legendLabels()) {
        if (!label->isVisible())
            continue;
        const int left = label->mapTo(chart, QPoint()).x();
        EXPECT_GE(left, 0) << label->text().toStdString();
        EXPECT_LE(left + label->width(), chart->width()) << label->text().toStdString();
        if (label->width() >= label->sizeHint().width())
            continue;
        ++elided;
        const QString shown = label->shownText();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
        // The kept part is the name's beginning, in Persian too (its last letter may keep
        // its joined form with a zero-width joiner).
        QString kept = shown.chopped(1);
        if (kept.endsWith(QChar(0x200D)))
            kept.chop(1);
        EXPECT_TRUE(label->text().startsWith(kept)) << shown.toStdString();
    }
    EXPECT_GT(elided, 0);
    saveAllLooks(&w.background, "stats-long-legend");
}

// Seven projects with German names: the legend wraps onto further rows with every name
// whole, so two names that begin alike are told apart, and the other bucket comes last though
// it holds the most focus.
TEST_F(StatsWidgetTest, TheLegendWrapsWholeNamesAndPutsTheOtherBucketLast)
{
    screenshots::applyLook(AppLanguage::german, ColorTheme::dawn);
    const QStringList slotted{QStringLiteral("Abschlussarbeit"), QStringLiteral("Bewerbungen"),
                              QStringLiteral("Steuererklärung"), QStringLiteral("Sprachkurs"),
                              QStringLiteral("Literaturrecherche fürs Seminar")};
    QList<SessionRecord> history;
    // The two newest projects hold no slot; together they hold the most focus.
    history << record(QStringLiteral("Umzugsplanung"), at(2026, 3, 20, 9), 3000)
            << record(QStringLiteral("Hausarbeit"), at(2026, 3, 19, 9), 3000);
    for (int i = 0; i < slotted.size(); ++i)
        history << record(slotted[i], at(2026, 3, 18 - i, 9), 1800 - 60 * i);
    data->setHistory(history);
    Window w(*data);
    DailyChart *chart = w.view->dailyChart();
    ASSERT_EQ(w.view->summary().byProject.first().name, ProjectSlots::otherName);
    // In slot order (the earliest project first), the other bucket last.
    EXPECT_EQ(chart->legendNames(),
              (QList<QString>{slotted[4], slotted[3], slotted[2], slotted[1], slotted[0], ProjectSlots::otherName}));
    ASSERT_TRUE(chart->legend()->isVisible());

    QSet<int> rows;
    QStringList shown;
    int lastRow = 0;
    for (ThemedLabel *label : chart->legendLabels()) {
        if (!label->isVisible())
            continue;
        shown << label->shownText();
        EXPECT_EQ(label->shownText(), label->text()) << "whole: " << label->text().toStdString();
        const QRect r(label->mapTo(chart, QPoint()), label->size());
        EXPECT_GE(r.left(), 0) << label->text().toStdString();
        EXPECT_LE(r.right(), chart->width()) << label->text().toStdString();
        rows.insert(r.top());
        lastRow = std::max(lastRow, r.top());
    }
    ASSERT_EQ(shown.size(), 6);
    EXPECT_EQ(shown.last(), QStringLiteral("Andere"));
    EXPECT_EQ(QSet<QString>(shown.cbegin(), shown.cend()).size(), 6);
    EXPECT_GE(rows.size(), 2) << "wraps onto a further row";
    EXPECT_EQ(chart->legendLabels()[5]->mapTo(chart, QPoint()).y(), lastRow);
    // The chart stands below the legend's last row.
    EXPECT_GE(chart->canvas()->y(), chart->legend()->geometry().bottom());
    saveAllLooks(&w.background, "stats-german-legend");
}

// The bars' names take a column of 120 whatever the names; a longer one is shortened, so
// the bars of every period start at one line.
TEST_F(StatsWidgetTest, ProjectBarNamesTakeAColumnOf120)
{
    ProjectBars bars;
    bars.resize(600, 200);
    const double shared = 600 - ProjectBars::kDurationWidth - 2 * ProjectBars::kColumnSpacing;
    const QFontMetricsF metrics(AppFonts::font(AppFontFace::medium, 16));
    const QString longName = QStringLiteral("Literaturrecherche");
    const QString tooLong = QStringLiteral("Literaturrecherche für das Seminar über die Stadtgeschichte");
    const struct {
        const char *what;
        QList<ProjectTotal> totals;
    } cases[] = {
        {"short names", {{"A", 3600, 1}, {"B", 1800, 1}}},
        {"a long name", {{"A", 3600, 1}, {longName, 1800, 1}}},
        {"a name beyond half the room", {{tooLong, 3600, 1}, {"B", 1800, 1}}},
    };
    for (const auto &c : cases) {
        QList<SessionRecord> records;
        for (const ProjectTotal &t : c.totals)
            records << record(t.name, at(2026, 3, 20 - int(records.size())));
        bars.setTotals(c.totals, ProjectSlots(records));
        EXPECT_EQ(bars.nameWidth(), 120) << c.what;
        EXPECT_NEAR(bars.barRect(0).left(), 120 + ProjectBars::kColumnSpacing, 1e-9) << c.what;
        EXPECT_NEAR(bars.barRect(0).width(), shared - 120, 1e-9) << c.what;
    }
    EXPECT_GT(std::ceil(metrics.horizontalAdvance(longName)), 120);
}

namespace {

// The columns and rows of `area` whose pixels stand apart from `background`.
struct Ink {
    int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
    bool any() const { return right >= 0; }
};

Ink inkIn(const QImage &image, const QRect &area, QRgb background)
{
    Ink ink;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            const int d = std::abs(qRed(c) - qRed(background)) + std::abs(qGreen(c) - qGreen(background))
                          + std::abs(qBlue(c) - qBlue(background));
            if (d < 90)
                continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
}

} // namespace

// The names hug the card title's edge and the times the card's other edge, in either
// direction; a name runs the way of its own script, so a shortened one shows its "…" where
// it ends on screen.
TEST_F(StatsWidgetTest, ProjectBarNamesStandAtTheTitlesEdgeAndTimesAtTheOther)
{
    const QString persian = QStringLiteral("نوشتن");
    const QString latin = QStringLiteral("Thesis");
    const QString longLatin = QStringLiteral("Literaturrecherche für das Seminar über die Stadtgeschichte");
    data->setHistory({record(persian, at(2026, 3, 18, 9), 3600), record(latin, at(2026, 3, 19, 9), 2400),
                      record(longLatin, at(2026, 3, 20, 9), 1200)});
    const struct {
        const char *name;
        QString project;
        bool shortened;
    } rows[] = {{"short Persian name", persian, false},
                {"short Latin name", latin, false},
                {"long Latin name", longLatin, true}};
    for (const AppLanguage language : {AppLanguage::persian, AppLanguage::english}) {
        SCOPED_TRACE(appLanguage::rawValue(language).toStdString());
        screenshots::applyLook(language, ColorTheme::dusk);
        const bool rtl = language == AppLanguage::persian;
        Window w(*data);
        ChartCard *card = w.view->projectCard();
        ProjectBars *bars = w.view->projectBars();
        ASSERT_EQ(bars->totals().size(), 3);
        ASSERT_EQ(bars->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        const QImage image = card->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint origin = bars->mapTo(card, QPoint(0, 0));
        // Between the first two rows nothing is painted but the card.
        const QRgb background = image.pixel(
            origin + QPoint(bars->width() / 2, int(bars->rowRect(0).bottom()) + ProjectBars::kRowSpacing / 2));
        ThemedLabel *title = card->titleLabel();
        const Ink titleInk = inkIn(image, QRect(title->mapTo(card, QPoint(0, 0)), title->size()), background);
        ASSERT_TRUE(titleInk.any());
        const int barsLeft = origin.x(), barsRight = origin.x() + bars->width() - 1;
        const double names = bars->nameWidth();
        // The ellipsis' last dot: a narrow column of ink, whatever letter stands before it.
        const double dots = 3;

        for (const auto &row : rows) {
            SCOPED_TRACE(row.name);
            const qsizetype i = std::find_if(bars->totals().cbegin(), bars->totals().cend(),
                                             [&](const ProjectTotal &t) { return t.name == row.project; })
                                - bars->totals().cbegin();
            ASSERT_LT(i, bars->totals().size());
            const QRect rowRect = bars->rowRect(i).toAlignedRect().translated(origin);
            const QRect nameColumn(rtl ? barsRight + 1 - int(names) : barsLeft, rowRect.top(), int(names),
                                   rowRect.height());
            const Ink name = inkIn(image, nameColumn, background);
            ASSERT_TRUE(name.any());
            // The name's ink ends at the title's edge (a glyph's side bearing apart).
            if (rtl)
                EXPECT_NEAR(name.right, titleInk.right, 3);
            else
                EXPECT_NEAR(name.left, titleInk.left, 3);

            // The times' ink starts at the card's padding, on the other side.
            const QRect timeColumn(rtl ? barsLeft : barsRight + 1 - ProjectBars::kDurationWidth, rowRect.top(),
                                   ProjectBars::kDurationWidth, rowRect.height());
            const Ink time = inkIn(image, timeColumn, background);
            ASSERT_TRUE(time.any());
            if (rtl)
                EXPECT_LE(time.left - barsLeft, 3);
            else
                EXPECT_LE(barsRight - time.right, 3);

            if (!row.shortened)
                continue;
            // A Latin name ends at the right: only the dots of "…" stand there, low on the
            // line, while its first letter stands tall at the left.
            const Ink end =
                inkIn(image, QRect(name.right + 1 - int(dots), rowRect.top(), int(dots), rowRect.height()), background);
            const Ink start = inkIn(image, QRect(name.left, rowRect.top(), int(dots), rowRect.height()), background);
            ASSERT_TRUE(end.any());
            ASSERT_TRUE(start.any());
            EXPECT_LE(end.bottom - end.top + 1, 4);
            EXPECT_GT(start.bottom - start.top + 1, 8);
        }
        if (rtl)
            screenshots::save(card, QStringLiteral("stats-project-bars-persian"));
    }
}

// In Persian the day chart reads right to left as a whole: the minute axis on the right,
// the oldest day beside it and today at the left, with its date under it and its card on it.
TEST_F(StatsWidgetTest, InPersianTheDaysRunFromTheAxisOnTheRightToTodayAtTheLeft)
{
    data->setHistory({record("Writing", at(2026, 3, 20, 9), 1800), record("Reading", at(2026, 3, 14, 9), 2700)});
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::persian}) {
        screenshots::applyLook(language, ColorTheme::dusk);
        Window w(*data);
        DailyChart *chart = w.view->dailyChart();
        DailyChartCanvas *canvas = chart->canvas();
        const DailyChartGeometry &g = canvas->geometry();
        const QList<Instant> &days = chart->summary().days;
        ASSERT_EQ(days.size(), 7);
        const bool rtl = language == AppLanguage::persian;
        const QRectF plot = g.plot();
        // The axis's side: the room for the minute labels lies beside the plot there.
        EXPECT_EQ(plot.left() > g.bounds().left() + 1, !rtl);
        EXPECT_EQ(plot.right() < g.bounds().right() - 1, rtl);
        const double oldest = g.bandCentre(0), today = g.bandCentre(6);
        EXPECT_EQ(oldest > today, rtl) << appLanguage::rawValue(language).toStdString();
        EXPECT_NEAR(rtl ? g.bandRight(0) : g.bandLeft(0), rtl ? plot.right() : plot.left(), 1e-9);
        hover(canvas, QPoint(int(today), int(plot.center().y())));
        EXPECT_EQ(chart->hoveredDay(), days[6]);
        EXPECT_NEAR(canvas->cardRect().center().x(), today, canvas->cardRect().width());
        if (rtl)
            screenshots::save(&w.background, QStringLiteral("stats-day-chart-persian"));
    }
}

TEST_F(StatsWidgetTest, HoverOverADayBandShowsItsCardAndLeavingClearsIt)
{
    data->setHistory({record("Writing", at(2026, 3, 18, 9), 1800), record("Reading", at(2026, 3, 18, 11), 2700),
                      record("Email", at(2026, 3, 18, 13), 900), record("Writing", at(2026, 3, 20, 9), 600)});
    Window w(*data);
    DailyChart *chart = w.view->dailyChart();
    DailyChartCanvas *canvas = chart->canvas();
    const DailyChartGeometry &g = canvas->geometry();
    const QList<Instant> &days = chart->summary().days;
    ASSERT_EQ(days.size(), 7);
    // In slot order (Writing began first), not by focus (Reading 45 min, Writing 40, Email 15).
    EXPECT_EQ(chart->legendNames(), (QList<QString>{"Writing", "Reading", "Email"}));
    EXPECT_TRUE(chart->legend()->isVisible());

    // Anywhere in the band: above the bars, and down over the date labels.
    for (double y : {g.plot().top() + 2, g.plot().bottom() + 10}) {
        QTest::mouseMove(canvas, QPoint(int(g.bandCentre(4)), int(y)));
        EXPECT_EQ(chart->hoveredDay(), days[4]);
    }
    EXPECT_EQ(canvas->cardLines(),
              (QStringList{"18 Mar", u"\u200E\u2068Writing\u2069: 30 min"_qs, u"\u200E\u2068Reading\u2069: 45 min"_qs,
                           u"\u200E\u2068Email\u2069: 15 min"_qs, "Total: 1 hr 30 min"}));
    EXPECT_TRUE(QRectF(canvas->rect()).contains(canvas->cardRect()));
    // The card leaves the day's own bars in view.
    const double gap = dailyChart::gap(chart->maxMinutes());
    for (const DaySegment &seg : chart->summary().segments) {
        if (seg.day != days[4])
            continue;
        EXPECT_FALSE(canvas->cardRect().intersects(g.barRect(seg, gap, 0.45))) << seg.project.toStdString();
    }

    // The last and the first day keep their cards inside the chart.
    for (qsizetype d : {qsizetype(0), qsizetype(6)}) {
        QTest::mouseMove(canvas, QPoint(int(g.bandCentre(d)), int(g.plot().center().y())));
        EXPECT_EQ(chart->hoveredDay(), days[d]);
        EXPECT_TRUE(QRectF(canvas->rect()).contains(canvas->cardRect())) << d;
    }
    EXPECT_EQ(canvas->cardLines(), (QStringList{"20 Mar", u"\u200E\u2068Writing\u2069: 10 min"_qs}));
    QTest::mouseMove(canvas, QPoint(int(g.bandCentre(0)), 100));
    EXPECT_EQ(canvas->cardLines(), (QStringList{"14 Mar", "No sessions"}));

    QTest::mouseMove(canvas, QPoint(int(g.bandCentre(4)), 100));
    saveAllLooks(&w.background, "stats-hover");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(canvas, &leave);
    EXPECT_EQ(chart->hoveredDay(), std::nullopt);
    EXPECT_TRUE(canvas->cardRect().isNull());

    // A preview day shows while nothing is hovered; a hovered day wins over it.
    w.view->setPreviewHoverDay(days[6]);
    EXPECT_EQ(chart->markedDay(), days[6]);
    QTest::mouseMove(canvas, QPoint(int(g.bandCentre(4)), 120));
    EXPECT_EQ(chart->markedDay(), days[4]);
}

// The bars rank projects by focus and turn as it changes; the legend keeps slot order, as
// each project keeps its colour.
TEST_F(StatsWidgetTest, TheLegendKeepsSlotOrderWhileTheBarsTurn)
{
    const QList<SessionRecord> writingFirst{record("Writing", at(2026, 3, 18, 9), 600),
                                            record("Reading", at(2026, 3, 19, 9), 1800)};
    QList<SessionRecord> moreWriting = writingFirst;
    moreWriting.append(record("Writing", at(2026, 3, 20, 9), 3600));
    const struct {
        const char *name;
        QList<SessionRecord> history;
        QList<QString> bars;
    } steps[] = {
        {"Reading holds the most", writingFirst, {"Reading", "Writing"}},
        {"Writing holds the most", moreWriting, {"Writing", "Reading"}},
        {"and back", writingFirst, {"Reading", "Writing"}},
    };
    data->setHistory(writingFirst);
    Window w(*data);
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        data->setHistory(step.history);
        QApplication::processEvents();
        QList<QString> bars;
        for (const ProjectTotal &t : w.view->projectBars()->totals())
            bars.append(t.name);
        EXPECT_EQ(bars, step.bars);
        EXPECT_EQ(w.view->dailyChart()->legendNames(), (QList<QString>{"Writing", "Reading"}));
    }
}

TEST_F(StatsWidgetTest, DayCardRoundsSharesBeforeShowingThem)
{
    data->setHistory({record("B", at(2026, 3, 20, 11), 180), record("A", at(2026, 3, 20, 9), 67)});
    Window w(*data);
    DailyChart *chart = w.view->dailyChart();
    hover(chart->canvas(), QPoint(int(chart->canvas()->geometry().bandCentre(6)), 100));
    EXPECT_EQ(chart->canvas()->cardLines(), (QStringList{"20 Mar", u"\u200E\u2068A\u2069: 2 min"_qs,
                                                         u"\u200E\u2068B\u2069: 3 min"_qs, "Total: 5 min"}));
}

TEST_F(StatsWidgetTest, RecentSessionsShowTheNewestThirty)
{
    QList<SessionRecord> history;
    for (int i = 0; i < 31; ++i)
        history.append(record(QStringLiteral("P%1").arg(i), kNow - 3600.0 * (i + 1), 1500, 1, 0));
    history[0].intent = QStringLiteral("Outline");
    history[0].exitReason = QStringLiteral("Fire alarm");
    data->setHistory(history);
    Window w(*data);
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

TEST_F(StatsWidgetTest, ProjectBarsShareTheAreaByTheLargestTotal)
{
    ProjectBars bars;
    bars.resize(600, 200);
    const ProjectSlots slotsOfFour({record("A", 1), record("B", 2), record("C", 3), record("D", 4)});
    bars.setTotals({{"A", 3600, 2}, {"B", 1800, 1}, {"C", 0.01, 1}, {"D", 0, 1}}, slotsOfFour);
    const double area = 600 - 120 - 150 - 28;
    const struct {
        qsizetype row;
        double width;
    } cases[] = {{0, area}, {1, area / 2}, {2, 4}, {3, 0}};
    for (const auto &c : cases) {
        const QRectF bar = bars.barRect(c.row);
        EXPECT_NEAR(bar.width(), c.width, 1e-9) << c.row;
        EXPECT_NEAR(bar.left(), 134, 1e-9) << c.row;
        EXPECT_EQ(bar.height(), 18);
    }
    EXPECT_EQ(bars.sizeHint().height(), 4 * 30 + 3 * 12);
    EXPECT_EQ(bars.helpText(0), u"\u200E\u2068A\u2069: 1 hr, 2 sessions"_qs);

    // Under one second everywhere: the divisor is one second.
    bars.setTotals({{"A", 0.5, 1}}, slotsOfFour);
    EXPECT_NEAR(bars.barRect(0).width(), area / 2, 1e-9);

    // Right to left: bars grow from the right edge of their area.
    bars.setLayoutDirection(Qt::RightToLeft);
    bars.setTotals({{"A", 3600, 2}, {ProjectSlots::otherName, 1800, 3}}, slotsOfFour);
    EXPECT_NEAR(bars.barRect(1).right(), 600 - 134, 1e-9);
    EXPECT_EQ(bars.helpText(1), u"\u200E\u2068Other\u2069: 30 min, 3 sessions"_qs);
}

TEST_F(StatsWidgetTest, ProjectBarTooltipIsPlainText)
{
    EXPECT_EQ(statsPaint::plainToolTip("<b>R&D</b>"), "<qt>&lt;b&gt;R&amp;D&lt;/b&gt;</qt>");
}

TEST_F(StatsWidgetTest, RealisticMonthInEveryLook)
{
    data->setHistory(realisticMonth());
    Window w(*data, 2400);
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
    Window w(*data);
    StatsView &view = *w.view;
    for (const StatsPeriod period : statsPeriod::allCases()) {
        SCOPED_TRACE(statsPeriod::rawValue(period).toStdString());
        QSignalSpy looked(&view, &StatsView::looked);
        view.setPeriod(period);
        if (view.isLooking())
            ASSERT_TRUE(looked.wait(60'000));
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
    if (data->isWritingHistory())
        ASSERT_TRUE(written.wait(60'000));
}
