// The day chart on the statistics page: its scale, its legend, its days in either direction and
// the card a day band shows.
#include "app/stats/daily_chart.h"
#include "app/stats/project_bars.h"
#include "app/ui/app_fonts.h"
#include "app/ui/theme_background.h"
#include "app/ui/themed_label.h"
#include "tests/app/stats/stats_fixture.h"
#include "tests/app/stats/stats_window.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QSet>
#include <QTest>
#include <algorithm>

using namespace statsTest;

TEST_F(StatsWidgetTest, AFewMinutesStillGetAScaleAndAnEmptyChartNone)
{
    {
        StatsWindow w(*data);
        EXPECT_TRUE(w.view->dailyChart()->canvas()->minuteLabels().isEmpty());
    }
    data->setHistory({record("Writing", at(2026, 3, 20, 9), 60), record("Reading", at(2026, 3, 19, 9), 180)});
    StatsWindow w(*data);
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
        StatsWindow w(*data);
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
    StatsWindow w(*data);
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
    StatsWindow w(*data);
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

// In Persian the day chart reads right to left as a whole: the minute axis on the right,
// the oldest day beside it and today at the left, with its date under it and its card on it.
TEST_F(StatsWidgetTest, InPersianTheDaysRunFromTheAxisOnTheRightToTodayAtTheLeft)
{
    data->setHistory({record("Writing", at(2026, 3, 20, 9), 1800), record("Reading", at(2026, 3, 14, 9), 2700)});
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::persian}) {
        screenshots::applyLook(language, ColorTheme::dusk);
        StatsWindow w(*data);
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
    StatsWindow w(*data);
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
    StatsWindow w(*data);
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
    StatsWindow w(*data);
    DailyChart *chart = w.view->dailyChart();
    hover(chart->canvas(), QPoint(int(chart->canvas()->geometry().bandCentre(6)), 100));
    EXPECT_EQ(chart->canvas()->cardLines(), (QStringList{"20 Mar", u"\u200E\u2068A\u2069: 2 min"_qs,
                                                         u"\u200E\u2068B\u2069: 3 min"_qs, "Total: 5 min"}));
}
