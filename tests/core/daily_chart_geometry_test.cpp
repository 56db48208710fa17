/*
 * Checks the arithmetic behind the daily chart without drawing anything. The scale functions turn
 * minutes into axis ticks, labelled days, bar ends, legend entries and displayed durations. The
 * geometry object takes the days, the largest minute value, the present moment, a time zone and a
 * layout, and maps days and minutes to positions and positions back to days. Most positions are
 * tested as fractions of the plot, so they hold for both reading directions.
 */
#include "core/app_language.h"
#include "core/daily_chart_geometry.h"
#include "core/day_segment.h"
#include "core/project_slots.h"
#include "tests/support/session_records.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// UTC has no clock changes, so a day is 86400 seconds and noon is 43200 after midnight. The test
// of uneven days uses a zone of its own.
const QTimeZone chartZone = QTimeZone::utc();

Instant utcDay(int y, int mo, int d)
{
    return instant::fromDateTime(QDateTime(QDate(y, mo, d), QTime(0, 0), chartZone));
}

QList<Instant> consecutiveDays(int n)
{
    QList<Instant> days;
    for (int i = 0; i < n; ++i)
        days.append(utcDay(2025, 3, 1) + 86400.0 * i);
    return days;
}

using testRecords::record;

// A canvas of 640 by 240 with 52 for the minute labels and 30 for the day labels. The plain pixel
// numbers in the tests below follow from these.
DailyChartGeometry::Layout layout(bool rightToLeft = false)
{
    DailyChartGeometry::Layout l;
    l.bounds = QRectF(0, 0, 640, 240);
    l.axisLabelWidth = 52;
    l.dayLabelHeight = 30;
    l.rightToLeft = rightToLeft;
    return l;
}

} // namespace

TEST(DailyChartScale, MinuteTicks)
{
    // Ticks are multiples of one step, without zero and never above the maximum: 14 with a step of
    // 5 gives 5 and 10, while 15 is reached exactly and shown. Below one minute there is no tick.
    const struct {
        double max;
        QList<double> ticks;
    } cases[] = {
        {0.5, {}},
        {1, {1}},
        {3, {1, 2, 3}},
        {7, {2, 4, 6}},
        {14, {5, 10}},
        {15, {15}},
        {60, {15, 30, 45, 60}},
        {61, {30, 60}},
        {100, {30, 60, 90}},
        {250, {120, 240}},
        {1920, {480, 960, 1440, 1920}},
        {1921, {960, 1920}},
        {10000, {960, 1920, 2880, 3840, 4800, 5760, 6720, 7680, 8640, 9600}},
    };
    // A room of 100 is far more than any row needs, so only the choice of step by the maximum is
    // tested.
    for (const auto &c : cases)
        EXPECT_EQ(dailyChart::yTicks(c.max, 100), c.ticks) << c.max;
}

// However tall the tallest day, the scale holds no more labels than the axis has room for;
// past the largest step of the table the step doubles.
TEST(DailyChartScale, MinuteTicksFitTheAxisWhateverTheData)
{
    // The step grows until the ticks fit. For 10000 minutes a step of 960 gives ten, 1920 gives
    // five, 3840 gives two and 7680 gives one. A room of 0 is treated like 1: for 100 minutes a
    // step of 30 gives three ticks and 60 gives one.
    const struct {
        double max;
        qsizetype room;
        QList<double> ticks;
    } cases[] = {
        {10000, 10, {960, 1920, 2880, 3840, 4800, 5760, 6720, 7680, 8640, 9600}},
        {10000, 6, {1920, 3840, 5760, 7680, 9600}},
        {10000, 1, {7680}},
        {60, 2, {30, 60}},
        {3, 2, {2}},
        {100, 0, {60}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dailyChart::yTicks(c.max, c.room), c.ticks) << c.max << " in " << c.room;

    // Near the largest double the growing step must not overflow to infinity, so each tick is also
    // checked against the maximum.
    const double tall[] = {1e12 / 60, 1.7e308, std::numeric_limits<double>::max()};
    for (double max : tall) {
        const QList<double> ticks = dailyChart::yTicks(max, 6);
        EXPECT_GE(ticks.size(), 1) << max;
        EXPECT_LE(ticks.size(), 6) << max;
        for (double t : ticks)
            EXPECT_TRUE(t > 0 && t <= max) << max;
    }
    // No step can ever fit an infinite maximum, and NaN compares false with everything, so both
    // have to give no ticks instead of searching on.
    for (double max : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        EXPECT_TRUE(dailyChart::yTicks(max, 6).isEmpty()) << max;

    // The headroom above the tallest day carries no ticks and is taken off first: the remaining
    // 200 holds ten labels of 20.
    EXPECT_EQ(dailyChart::yTickRoom(200 * dailyChart::kYDomainHeadroom, 20), 10);
    // An axis too short for a single label still gets room for one, and a label height of zero
    // gives one too instead of a division by zero.
    EXPECT_EQ(dailyChart::yTickRoom(10, 20), 1);
    EXPECT_EQ(dailyChart::yTickRoom(200, 0), 1);
}

TEST(DailyChartScale, LabelledDaysCountBackFromTheLast)
{
    // Up to ten days are all labelled. Beyond that every seventh is, counted back from the last:
    // 30, 23, 16, 9, 2. The newest day therefore always has its label.
    const struct {
        int n;
        QList<int> labelled; // 1-based positions
    } cases[] = {{0, {}},
                 {1, {1}},
                 {7, {1, 2, 3, 4, 5, 6, 7}},
                 {10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                 {11, {4, 11}},
                 {30, {2, 9, 16, 23, 30}}};
    for (const auto &c : cases) {
        const QList<Instant> days = consecutiveDays(c.n);
        QList<Instant> expected;
        // Positions start at 1, hence the minus one. The label stands at noon, the middle of the
        // day's band.
        for (int pos : c.labelled)
            expected.append(days[pos - 1] + 43200);
        EXPECT_EQ(dailyChart::labeledDays(days), expected) << c.n;
    }
}

TEST(DailyChartScale, PieceEndsKeepAGapAndAMinimumHeight)
{
    // The gap scales with the tallest day, 1.2 for 100 minutes, so it looks the same on screen
    // whatever the data.
    const double gap = dailyChart::gap(100);
    EXPECT_DOUBLE_EQ(gap, 1.2);
    // A piece ends one gap early: 30 to 50 is drawn to 48.8. The piece from 50 to 51 would then
    // end at 49.8, below its own start, so it is drawn to 51.2 instead. At 0 to 2.4 both rules
    // give 1.2.
    const struct {
        double start, end, barEnd;
    } cases[] = {{0, 30, 28.8}, {30, 50, 48.8}, {50, 51, 51.2}, {0, 2.4, 1.2}};
    for (const auto &c : cases)
        EXPECT_NEAR(dailyChart::barEnd(DaySegment{0, "A", c.start, c.end}, gap), c.barEnd, 1e-9)
            << c.start << "-" << c.end;

    // Thirty seconds in the whole period.
    const QList<DaySegment> tiny{{0, "A", 0, 0.5}};
    // The maximum is never less than one minute, not even without pieces, so the scale cannot
    // shrink to nothing.
    EXPECT_EQ(dailyChart::maxMinutes(tiny), 1);
    // A maximum of 1 gives a gap of 0.012, and 0.5 less 0.012 is 0.488.
    EXPECT_NEAR(dailyChart::barEnd(tiny.first(), dailyChart::gap(1)), 0.488, 1e-9);
    EXPECT_EQ(dailyChart::maxMinutes({}), 1);

    // Bars widen from the eleventh day on, the same point at which the day labels are thinned out.
    EXPECT_EQ(dailyChart::barWidthRatio(7), 0.45);
    EXPECT_EQ(dailyChart::barWidthRatio(10), 0.45);
    EXPECT_EQ(dailyChart::barWidthRatio(11), 0.7);
    EXPECT_EQ(dailyChart::barWidthRatio(30), 0.7);
}

// The legend lists the projects with a piece in slot order, whatever focus each holds, and
// the other bucket last.
TEST(DailyChartScale, LegendNamesFollowTheSlotsWithTheOtherBucketLast)
{
    // Gives A, B and C their slots in that order. D has no record here and so no slot.
    const ProjectSlots projectSlots({record("A", 1, 60), record("B", 2, 60), record("C", 3, 60)});
    // Only the project matters for the legend, so every piece has the same day and length.
    const auto seg = [](const QString &p) { return DaySegment{0, p, 0, 1}; };
    const struct {
        const char *name;
        QList<DaySegment> segments;
        QList<QString> legend;
    } cases[] = {
        {"nothing", {}, {}},
        {"one", {seg("B")}, {"B"}},
        {"slot order, not the order of the pieces", {seg("C"), seg("A"), seg("B")}, {"A", "B", "C"}},
        {"slot 0 without a piece", {seg("C"), seg("B")}, {"B", "C"}},
        {"the other bucket last, met first",
         {seg(ProjectSlots::otherName), seg("C"), seg("B")},
         {"B", "C", ProjectSlots::otherName}},
        {"the other bucket last from the middle",
         {seg("A"), seg(ProjectSlots::otherName), seg("C")},
         {"A", "C", ProjectSlots::otherName}},
        {"a project without a slot is not an item of its own", {seg("D"), seg("B")}, {"B"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dailyChart::legendNames(c.segments, projectSlots), c.legend) << c.name;

    // A project named like the other bucket that owns a slot is one item, and last.
    const ProjectSlots withOther({record(ProjectSlots::otherName, 1, 60), record("A", 2, 60)});
    EXPECT_EQ(dailyChart::legendNames({seg("A"), seg(ProjectSlots::otherName)}, withOther),
              (QList<QString>{"A", ProjectSlots::otherName}));
}

TEST(DailyChartScale, DisplayedMinutesDoNotGainAMinuteFromFloatSums)
{
    // 67 s then 180 s on one day: the second piece spans 1.1166.. to 4.1166.. minutes.
    const Instant day = utcDay(2025, 3, 10);
    // The records are passed newest first, yet the earlier 67 seconds must form the lower piece of
    // the day's bar.
    const StatsSummary s({record("B", day + 7200, 180), record("A", day + 3600, 67)}, StatsPeriod::week, day + 43200,
                         chartZone);
    ASSERT_EQ(s.segments.size(), 2);
    const DaySegment &second = s.segments.last();
    // A begun minute counts as a full one in the text. The difference of the two ends can come out
    // a hair above 3, which would read as 4 minutes unless the seconds are cleaned up before they
    // are formatted.
    EXPECT_EQ(appLanguage::duration(AppLanguage::english,
                                    dailyChart::displaySeconds(second.endMinutes - second.startMinutes)),
              "3 min");
    // The end of the piece is 247 seconds, 4 minutes and 7 seconds, and so rightly reads as 5.
    EXPECT_EQ(appLanguage::duration(AppLanguage::english, dailyChart::displaySeconds(second.endMinutes)), "5 min");
}

TEST(DailyChartGeometry, DomainRunsFromTheFirstDayToTheNextAfterTheLast)
{
    const QList<Instant> days = consecutiveDays(7);
    const DailyChartGeometry g(days, 100, days.last(), chartZone, layout());
    EXPECT_EQ(g.domainStart(), days.first());
    EXPECT_EQ(g.domainEnd(), days.last() + 86400);
    // The axis reaches 8 percent above the maximum, so 100 minutes give a top of 108 and the
    // tallest bar does not touch the edge.
    EXPECT_DOUBLE_EQ(g.yDomainTop(), 108);

    const Instant now = utcDay(2025, 3, 10) + 3600;
    // Without days the domain is one day starting now, which keeps its length above zero for the
    // mapping. No day is found even in the middle of the plot.
    const DailyChartGeometry none({}, 1, now, chartZone, layout());
    EXPECT_EQ(none.domainStart(), now);
    EXPECT_EQ(none.domainEnd(), now + 86400);
    EXPECT_EQ(none.dayAt(none.plot().center().x()), std::nullopt);
}

TEST(DailyChartGeometry, PlotLeavesRoomForTheMinuteAxisOnItsSide)
{
    const DailyChartGeometry ltr(consecutiveDays(7), 60, 0, chartZone, layout(false));
    const DailyChartGeometry rtl(consecutiveDays(7), 60, 0, chartZone, layout(true));
    // The label column takes 52 and a space of 8 follows, so the plot starts at 60. Mirrored, the
    // same 60 goes off the right: 640 less 60 is 580.
    EXPECT_DOUBLE_EQ(ltr.plot().left(), 60);
    EXPECT_DOUBLE_EQ(ltr.plot().right(), 640);
    EXPECT_DOUBLE_EQ(rtl.plot().left(), 0);
    EXPECT_DOUBLE_EQ(rtl.plot().right(), 580);
    EXPECT_DOUBLE_EQ(ltr.plot().bottom(), 210);
    // Positions grow downwards, so zero minutes lie at the bottom edge, 240 less the 30 for day
    // labels, and the top of the domain at the upper edge.
    EXPECT_DOUBLE_EQ(ltr.yOf(0), 210);
    EXPECT_DOUBLE_EQ(ltr.yOf(ltr.yDomainTop()), ltr.plot().top());
}

TEST(DailyChartGeometry, BarsStandCentredInTheirDayBand)
{
    const QList<Instant> days = consecutiveDays(7);
    const DailyChartGeometry g(days, 100, 0, chartZone, layout());
    // The plot is 580 wide, so each of the seven bands takes about 82.9 and a bar of ratio 0.45
    // about 37.3.
    const double band = g.plot().width() / 7;
    const QRectF bar = g.barRect(DaySegment{days[2], "A", 30, 50}, 1.2, 0.45);
    EXPECT_NEAR(bar.center().x(), g.plot().left() + 2.5 * band, 1e-9);
    EXPECT_NEAR(bar.width(), 0.45 * band, 1e-9);
    EXPECT_NEAR(bar.bottom(), g.yOf(30), 1e-9);
    // The top stops at 48.8, not 50, since the gap is taken off the piece's end.
    EXPECT_NEAR(bar.top(), g.yOf(48.8), 1e-9);
    // Neighbouring days never touch.
    const QRectF next = g.barRect(DaySegment{days[3], "A", 0, 50}, 1.2, 0.45);
    EXPECT_LT(bar.right(), next.left());
}

TEST(DailyChartGeometry, HoverFindsTheDayOverItsWholeBand)
{
    const QList<Instant> days = consecutiveDays(7);
    const DailyChartGeometry g(days, 100, 0, chartZone, layout());
    const double band = g.plot().width() / 7;
    // Points just before and just after a band's edge show that the day changes there, including
    // the space beside a bar. A point left of the plot must find nothing: dividing by the band and
    // rounding towards zero would wrongly give day 0.
    const struct {
        double x;
        std::optional<qsizetype> day;
    } cases[] = {
        {g.plot().left() + 0.01, 0},
        {g.plot().left() + band * 0.99, 0},
        {g.plot().left() + band * 1.01, 1},
        {g.plot().left() + band * 3.5, 3},
        {g.plot().right() - 0.01, 6},
        {g.plot().left() - 5, std::nullopt}, // over the minute labels: before the first day
        {g.plot().right() + 1, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(g.dayAt(c.x), c.day) << c.x;
}

// Read right to left the whole chart is mirrored: the oldest day stands beside the minute
// axis on the right and today at the left, and hover, bars and bands follow.
TEST(DailyChartGeometry, RightToLeftTheOldestDayStandsBesideTheAxisOnTheRight)
{
    const QList<Instant> days = consecutiveDays(7);
    for (const bool rightToLeft : {false, true}) {
        SCOPED_TRACE(rightToLeft ? "right to left" : "left to right");
        const DailyChartGeometry g(days, 100, 0, chartZone, layout(rightToLeft));
        const QRectF plot = g.plot();
        const double band = plot.width() / 7;
        // The axis's side of the plot, and the way the days run from it.
        const double axisSide = rightToLeft ? plot.right() : plot.left();
        // Days run away from the axis, so one sign mirrors every expected position and the same
        // checks serve both directions.
        const double away = rightToLeft ? -1 : 1;
        for (qsizetype i = 0; i < days.size(); ++i) {
            const double nearEdge = axisSide + away * band * double(i);
            const double farEdge = axisSide + away * band * double(i + 1);
            // Left is always the smaller position. When mirrored, the edge nearer to the axis is
            // the right one, hence the minimum here and the maximum below.
            EXPECT_NEAR(g.bandLeft(i), std::min(nearEdge, farEdge), 1e-9) << i;
            EXPECT_NEAR(g.bandRight(i), std::max(nearEdge, farEdge), 1e-9) << i;
            EXPECT_EQ(g.dayAt(axisSide + away * band * (double(i) + 0.5)), i);
            // Noon of a 24-hour day has to fall on the middle of its band.
            EXPECT_NEAR(g.xOf(days[i] + 43200), axisSide + away * band * (double(i) + 0.5), 1e-9) << i;
            const QRectF bar = g.barRect(DaySegment{days[i], "A", 0, 50}, 1.2, 0.45);
            EXPECT_NEAR(bar.center().x(), g.bandCentre(i), 1e-9) << i;
            EXPECT_NEAR(bar.width(), 0.45 * band, 1e-9) << i;
        }
        // Today at the far end from the axis; nothing beyond either end.
        EXPECT_NEAR(rightToLeft ? g.bandLeft(6) : g.bandRight(6), rightToLeft ? plot.left() : plot.right(), 1e-9);
        // Five pixels to the axis's side of the plot, and one pixel past the opposite end on the
        // next line.
        EXPECT_EQ(g.dayAt(axisSide - away * 5), std::nullopt);
        EXPECT_EQ(g.dayAt(axisSide + away * (plot.width() + 1)), std::nullopt);
        // The way back from position to moment must undo the way there, also when mirrored. The
        // tolerance is a thousandth of a second.
        EXPECT_NEAR(*g.instantAt(g.xOf(days[3] + 1000)), days[3] + 1000, 1e-3);
    }
}

TEST(DailyChartGeometry, DayBandsFollowTheLengthOfTheDay)
{
    // A 23-hour day at a spring change is a narrower band; hover still finds each day.
    const QTimeZone z(QByteArray("Europe/Berlin"));
    QList<Instant> days;
    // Local midnights have to be taken from the calendar. Adding 86400 seconds each time would
    // miss the midnight after the clock change on 30 March, the third day here.
    for (int d = 28; d <= 31; ++d)
        days.append(instant::fromDateTime(QDate(2025, 3, d).startOfDay(z)));
    const DailyChartGeometry g(days, 60, 0, z, layout());
    // The four days last 24, 24, 23 and 24 hours, 95 in all. On a plot 580 wide that is about
    // 140.4 for the short day and 146.5 for a full one.
    const double shortBand = g.bandRight(2) - g.bandLeft(2);
    const double fullBand = g.bandRight(1) - g.bandLeft(1);
    EXPECT_NEAR(shortBand / fullBand, 23.0 / 24.0, 1e-9);
    for (qsizetype i = 0; i < days.size(); ++i)
        EXPECT_EQ(g.dayAt(g.bandCentre(i)), i);
    // Any moment of the day finds its centre. On this day the middle lies 11.5 hours after
    // midnight, so a fixed noon offset would miss it.
    EXPECT_NEAR(g.centreOfDay(days[2] + 3600), g.bandCentre(2), 1e-9);
}

TEST(DailyChartGeometry, HoverCardStaysInsideTheChart)
{
    const QList<Instant> days = consecutiveDays(30);
    // Thirty days make bands of about 19.3, far narrower than the card. Centred on the first day
    // the card would start about 20 left of the chart, and on the last it would end about 80
    // beyond it, so both have to be pushed back in.
    const DailyChartGeometry g(days, 100, 0, chartZone, layout());
    const QSizeF card(180, 120);
    const struct {
        qsizetype day;
    } cases[] = {{0}, {15}, {29}};
    for (const auto &c : cases) {
        const QRectF r = g.cardRect(g.bandCentre(c.day), card);
        EXPECT_TRUE(g.bounds().contains(r)) << c.day;
        EXPECT_EQ(r.size(), card);
    }
    // In the middle of the chart there is room on both sides, so the card stays centred on its
    // day.
    EXPECT_NEAR(g.cardRect(g.bandCentre(15), card).center().x(), g.bandCentre(15), 1e-9);
    // Beside the marked day's bars rather than over them, inside the chart either way.
    for (qsizetype d : {qsizetype(3), qsizetype(29)}) {
        // Full-height bars leave no space above or below, so the card has to go to one side. Day 3
        // has only about 121 to its left, too little for a card 180 wide, and day 29 has almost
        // nothing to its right, so each side is forced once.
        const QRectF bars = g.barRect(DaySegment{days[d], "A", 0, 100}, 1.2, 0.7);
        const QRectF r = g.cardRect(g.bandCentre(d), card, bars);
        EXPECT_FALSE(r.intersects(bars)) << d;
        EXPECT_TRUE(g.bounds().contains(r)) << d;
    }
    // Taller than the chart: it starts at the top.
    EXPECT_EQ(g.cardRect(g.bandCentre(15), QSizeF(100, 400)).top(), 0);
}
