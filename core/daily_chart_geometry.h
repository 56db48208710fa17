#pragma once

#include "core/day_segment.h"
#include "core/project_slots.h"
#include "core/stats_summary.h"

#include <QRectF>
#include <QSizeF>

// The values of the day-by-day chart that do not depend on pixels.
namespace dailyChart {

// The minute scale reaches this far above the tallest stack.
inline constexpr double kYDomainHeadroom = 1.08;

// The tallest day stack in minutes, never below 1.
double maxMinutes(const QList<DaySegment> &segments);
// Space between stacked pieces, in minutes.
inline double gap(double maxMinutes)
{
    return maxMinutes * 0.012;
}
// Upper end of a piece: one gap short of its share, but at least one gap tall.
double barEnd(const DaySegment &segment, double gap);
// Share of a day's band that a bar covers.
double barWidthRatio(qsizetype dayCount);
// Minute values that carry a grid line and a label: whole steps up to the tallest stack,
// at most `room` of them (what fits on the axis). Past the largest step of the scale the
// step doubles until they fit, however tall the stack.
QList<double> yTicks(double maxMinutes, qsizetype room);
// How many minute labels of `labelHeight` fit on a plot `plotHeight` tall, one above the
// other without overlapping; at least one.
qsizetype yTickRoom(double plotHeight, double labelHeight);
// Label positions: every day up to ten days, else every seventh counted back from the
// last; each at the middle of its day (12 hours after its start).
QList<Instant> labeledDays(const QList<Instant> &days);
// The projects with a piece in the chart (the slot projects and the other bucket) in slot
// order, the other bucket last. Nothing is sorted by time: a project keeps its place in the
// legend as it keeps its colour.
QList<QString> legendNames(const QList<DaySegment> &segments, const ProjectSlots &projectSlots);
// The pieces on the calendar day of `day`, in their order.
QList<DaySegment> segmentsOn(Instant day, const QList<DaySegment> &segments, const QTimeZone &zone);
// Seconds of a piece or a day for display: the sum of float minutes carries tiny errors
// that would round a whole minute up to the next one.
double displaySeconds(double minutes);

} // namespace dailyChart

// Where everything of the day-by-day chart sits, from the summary's days to pixels. The
// painting and the hover handling share it, so a day's band is the same for both.
class DailyChartGeometry {
public:
    struct Layout {
        QRectF bounds;             // the whole chart, labels included
        double axisLabelWidth = 0; // room for the minute labels
        double dayLabelHeight = 0; // room for the date labels under the plot
        // Read right to left: the minute axis on the right, the days from the oldest beside
        // it to the newest at the left.
        bool rightToLeft = false;
    };

    DailyChartGeometry() = default;
    // `now` gives the domain when there are no days.
    DailyChartGeometry(const QList<Instant> &days, double maxMinutes, Instant now, const QTimeZone &zone,
                       const Layout &layout);

    // The plot's height, which the minute labels' width leaves alone.
    static double plotHeight(const Layout &layout);

    QRectF bounds() const { return layout_.bounds; }
    QRectF plot() const { return plot_; }
    Instant domainStart() const { return domainStart_; }
    Instant domainEnd() const { return domainEnd_; }
    double yDomainTop() const { return maxMinutes_ * dailyChart::kYDomainHeadroom; }

    double xOf(Instant t) const;
    double yOf(double minutes) const;
    // The instant under a horizontal position; none while the plot has no width.
    std::optional<Instant> instantAt(double x) const;
    // The chart day whose band holds the position, over its whole height; none outside
    // every band.
    std::optional<qsizetype> dayAt(double x) const;
    // Horizontal extent of a day's band, left and right edge whichever way the days run.
    double bandLeft(qsizetype day) const;
    double bandRight(qsizetype day) const;
    double bandCentre(qsizetype day) const { return (bandLeft(day) + bandRight(day)) / 2; }
    // Centre of the band of the calendar day that holds `t`, for a day outside the list too.
    double centreOfDay(Instant t) const;

    // The rectangle of one piece.
    QRectF barRect(const DaySegment &segment, double gap, double widthRatio) const;
    // A hover card of `size` above the plot at `centreX`, moved inside the bounds. When that
    // would cover `keepClear` (the marked day's bars) it moves beside them where it fits.
    QRectF cardRect(double centreX, const QSizeF &size, const QRectF &keepClear = {}) const;

private:
    std::optional<qsizetype> indexOfDay(Instant dayStart) const;

    Layout layout_;
    QRectF plot_;
    QList<Instant> days_;
    QList<Instant> ends_;
    QTimeZone zone_;
    double maxMinutes_ = 1;
    Instant domainStart_ = 0;
    Instant domainEnd_ = 86400;
};
