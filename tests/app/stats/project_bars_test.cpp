// The project bars on the statistics page: the column of names, where names and times stand,
// and how the bars share the card.
#include "app/stats/chart_card.h"
#include "app/stats/project_bars.h"
#include "app/stats/stats_paint.h"
#include "app/ui/app_fonts.h"
#include "app/ui/theme_background.h"
#include "app/ui/themed_label.h"
#include "tests/app/stats/stats_fixture.h"
#include "tests/app/stats/stats_window.h"

#include <QFontMetricsF>
#include <algorithm>
#include <climits>
#include <cmath>

using namespace statsTest;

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
        StatsWindow w(*data);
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
