/*
 * Turns day starts and stacked segments into tick values, label positions and pixel rectangles for
 * a bar chart. The free functions work in minutes and instants, while the class maps these to
 * pixels. Its constructor fixes the time domain, the end of each day and the plot rectangle, and
 * the const methods read them from then on. xOf and instantAt are inverses of each other on the
 * time axis; bands, bars and the search for the day under a position are built on that pair. The
 * days must come in ascending order, since the domain runs from the first to the last and the
 * lookup is a binary search.
 */
#include "core/daily_chart_geometry.h"

#include "core/day_segment.h"
#include "core/project_slots.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Room above the plot so the top grid label is not cut.
constexpr double kTopRoom = 10;
// Between the minute labels and the plot.
constexpr double kAxisGap = 8;
// Between the rule's top and the hover card.
constexpr double kCardSpacing = 4;
// Stands in where the calendar gives no start for the next day; a real day can last 23 or 25 hours
// at a clock change.
constexpr double kSecondsPerDay = 86400;

} // namespace

double dailyChart::maxMinutes(const QList<DaySegment> &segments)
{
    // Ends are measured from the bar's foot, so the largest end is the tallest stack and nothing
    // is summed.
    double m = 1;
    for (const DaySegment &s : segments)
        if (s.endMinutes > m)
            m = s.endMinutes;
    return m;
}

double dailyChart::barEnd(const DaySegment &segment, double gap)
{
    // With a gap of 2, a piece from 10 to 30 ends at 28; one from 10 to 11 would end at 9 and is
    // raised to 12.
    return std::max(segment.startMinutes + gap, segment.endMinutes - gap);
}

double dailyChart::barWidthRatio(qsizetype dayCount)
{
    return dayCount > 10 ? 0.7 : 0.45;
}

QList<double> dailyChart::yTicks(double maxMinutes, qsizetype room)
{
    // The negated comparison refuses NaN along with infinity.
    if (!(maxMinutes < std::numeric_limits<double>::infinity()))
        return {};
    room = std::max<qsizetype>(room, 1);
    const double m = maxMinutes < 1 ? 1 : maxMinutes;
    // Stays at 960 for stacks over 1920 minutes, where none of the steps tried below gives four
    // ticks or fewer.
    double step = 960;
    // The smallest step with at most four ticks wins: 100 minutes give 6.7 steps of 15 but 3.3 of
    // 30, so the ticks are 30, 60 and 90. With room for two, the step then doubles to 60 and one
    // tick is left.
    for (double s : {15.0, 30.0, 60.0, 120.0, 240.0, 480.0})
        if (m / s <= 4) {
            step = s;
            break;
        }
    // The number of ticks is known before any is made, so no stack makes a long list.
    while (std::floor(m / step) > double(room))
        step *= 2;
    const auto upTo = [room](double step, double limit) {
        QList<double> ticks;
        for (qsizetype k = 0; k < room; ++k) {
            // Computed from k instead of added to the last value, so rounding errors do not build
            // up.
            const double v = step + double(k) * step;
            if (v > limit)
                break;
            ticks.append(v);
        }
        return ticks;
    };
    QList<double> ticks = upTo(step, m);
    // Empty only for a stack lower than 15 minutes. One of 12 then gets steps of 5, so ticks at 5
    // and 10.
    if (!ticks.isEmpty())
        return ticks;
    // Days of a few minutes still get a scale, in whole minutes up to the tallest bar.
    for (double s : {1.0, 2.0, 5.0, 10.0})
        if (maxMinutes / s <= 4 && std::floor(maxMinutes / s) <= double(room))
            return upTo(s, maxMinutes);
    return ticks;
}

qsizetype dailyChart::yTickRoom(double plotHeight, double labelHeight)
{
    // The ticks stand below the tallest stack, which takes all but the headroom of the plot.
    const double usable = plotHeight / kYDomainHeadroom;
    // Negated so that a NaN height ends here too, as do zero and negative label heights.
    if (!(labelHeight > 0) || !(usable >= labelHeight))
        return 1;
    // The cap keeps the cast in range for tiny labels. A plot of 216 has 200 usable, which holds 6
    // labels of 30.
    return qsizetype(std::min(usable / labelHeight, 1000.0));
}

QList<Instant> dailyChart::labeledDays(const QList<Instant> &days)
{
    const qsizetype n = days.size();
    const qsizetype stride = n > 10 ? 7 : 1;
    QList<Instant> out;
    // Counting from the end keeps the last day labelled: 30 days give the indices 1, 8, 15, 22 and
    // 29.
    for (qsizetype i = 0; i < n; ++i)
        if ((n - 1 - i) % stride == 0)
            out.append(days[i] + 43200.0);
    return out;
}

QList<QString> dailyChart::legendNames(const QList<DaySegment> &segments, const ProjectSlots &projectSlots)
{
    QList<QString> present;
    for (const DaySegment &s : segments)
        if (!present.contains(s.project))
            present.append(s.project);
    QList<QString> names;
    // Each key once, in slot order: a project named like the other bucket shares its bucket
    // and its item.
    for (const QString &candidate : StatsSummary::bucketKeys(projectSlots)) {
        // The legend takes the bucket key's spelling, not the segment's, when projectText::equal
        // matches two that differ.
        const bool found = std::any_of(present.cbegin(), present.cend(),
                                       [&](const QString &p) { return projectText::equal(p, candidate); });
        if (found)
            names.append(candidate);
    }
    // The other bucket is last, whatever slot a project of its name holds.
    std::stable_partition(names.begin(), names.end(),
                          [](const QString &name) { return !projectText::equal(name, ProjectSlots::otherName); });
    return names;
}

QList<DaySegment> dailyChart::segmentsOn(Instant day, const QList<DaySegment> &segments, const QTimeZone &zone)
{
    // The range is half open, so a piece stamped with the next day's start belongs to that next
    // day.
    const Instant start = statsCalendar::startOfDay(day, zone);
    const Instant end = statsCalendar::startOfDay(day, 1, zone).value_or(start + kSecondsPerDay);
    QList<DaySegment> out;
    for (const DaySegment &s : segments)
        if (s.day >= start && s.day < end)
            out.append(s);
    return out;
}

double dailyChart::displaySeconds(double minutes)
{
    // Rounds to a thousandth of a second: 25.0000000001 minutes become exactly 1500 seconds.
    return std::round(minutes * 60.0 * 1000.0) / 1000.0;
}

DailyChartGeometry::DailyChartGeometry(const QList<Instant> &days, double maxMinutes, Instant now,
                                       const QTimeZone &zone, const Layout &layout)
    : layout_(layout), days_(days), zone_(zone), maxMinutes_(std::max(1.0, maxMinutes))
{
    // Runs parallel to days_; dayAt, bandLeft and bandRight use one index for both lists.
    for (Instant d : days_)
        ends_.append(statsCalendar::startOfDay(d, 1, zone_).value_or(d + kSecondsPerDay));
    // Without days the domain is the coming calendar day from now.
    domainStart_ = days_.isEmpty() ? now : days_.first();
    domainEnd_ = days_.isEmpty() ? statsCalendar::addDays(now, 1, zone_) : ends_.last();

    const QRectF b = layout_.bounds;
    const double axis = layout_.axisLabelWidth > 0 ? layout_.axisLabelWidth + kAxisGap : 0;
    const double left = layout_.rightToLeft ? b.left() : b.left() + axis;
    const double right = layout_.rightToLeft ? b.right() - axis : b.right();
    const double top = b.top() + kTopRoom;
    // Bounds narrower than the axis give a plot of zero width, not a negative one; instantAt then
    // returns nothing.
    plot_ = QRectF(QPointF(left, top), QPointF(std::max(left, right), top + plotHeight(layout_)));
}

double DailyChartGeometry::plotHeight(const Layout &layout)
{
    // Needs no geometry object, so the result can go to yTickRoom before one is built.
    return std::max(0.0, layout.bounds.height() - kTopRoom - layout.dayLabelHeight);
}

double DailyChartGeometry::xOf(Instant t) const
{
    const double span = domainEnd_ - domainStart_;
    const double from = layout_.rightToLeft ? plot_.right() : plot_.left();
    // A domain without length puts every instant on the starting edge instead of dividing by zero.
    if (span <= 0)
        return from;
    // Not clamped: an instant outside the domain lands outside the plot, which centreOfDay and
    // barRect need for days not in the list.
    const double distance = (t - domainStart_) / span * plot_.width();
    return layout_.rightToLeft ? from - distance : from + distance;
}

double DailyChartGeometry::yOf(double minutes) const
{
    // Pixels grow downwards, so 0 minutes lie at the bottom; the divisor is at least 1.08.
    return plot_.bottom() - minutes / yDomainTop() * plot_.height();
}

std::optional<Instant> DailyChartGeometry::instantAt(double x) const
{
    if (plot_.width() <= 0 || domainEnd_ <= domainStart_)
        return std::nullopt;
    const double distance = layout_.rightToLeft ? plot_.right() - x : x - plot_.left();
    return domainStart_ + distance / plot_.width() * (domainEnd_ - domainStart_);
}

std::optional<qsizetype> DailyChartGeometry::dayAt(double x) const
{
    const std::optional<Instant> t = instantAt(x);
    if (!t)
        return std::nullopt;
    // On the border of two adjoining days the later one is found.
    for (qsizetype i = 0; i < days_.size(); ++i)
        if (*t >= days_[i] && *t < ends_[i])
            return i;
    return std::nullopt;
}

double DailyChartGeometry::bandLeft(qsizetype day) const
{
    // Read right to left, a day's start lies to the right of its end, hence the min. The index
    // must be one of days_, as dayAt returns it.
    return std::min(xOf(days_[day]), xOf(ends_[day]));
}

double DailyChartGeometry::bandRight(qsizetype day) const
{
    return std::max(xOf(days_[day]), xOf(ends_[day]));
}

double DailyChartGeometry::centreOfDay(Instant t) const
{
    const Instant start = statsCalendar::startOfDay(t, zone_);
    const Instant end = statsCalendar::startOfDay(t, 1, zone_).value_or(start + kSecondsPerDay);
    return (xOf(start) + xOf(end)) / 2;
}

std::optional<qsizetype> DailyChartGeometry::indexOfDay(Instant dayStart) const
{
    // Only an exact day start matches; an instant later in the day finds nothing.
    const auto it = std::lower_bound(days_.cbegin(), days_.cend(), dayStart);
    if (it == days_.cend() || *it != dayStart)
        return std::nullopt;
    return it - days_.cbegin();
}

QRectF DailyChartGeometry::barRect(const DaySegment &segment, double gap, double widthRatio) const
{
    double left;
    double right;
    if (const std::optional<qsizetype> i = indexOfDay(segment.day)) {
        left = bandLeft(*i);
        right = bandRight(*i);
    } else {
        // A day missing from the list is taken as 24 hours long.
        left = std::min(xOf(segment.day), xOf(segment.day + kSecondsPerDay));
        right = std::max(xOf(segment.day), xOf(segment.day + kSecondsPerDay));
    }
    const double width = (right - left) * widthRatio;
    const double centre = (left + right) / 2;
    // Only the top is shortened by the gap; the foot stays at the exact start, so the space shows
    // above each piece.
    const double top = yOf(dailyChart::barEnd(segment, gap));
    const double bottom = yOf(segment.startMinutes);
    return QRectF(QPointF(centre - width / 2, top), QPointF(centre + width / 2, bottom));
}

QRectF DailyChartGeometry::cardRect(double centreX, const QSizeF &size, const QRectF &keepClear) const
{
    const QRectF b = layout_.bounds;
    // For a card wider than the bounds this is the left edge, since std::clamp needs its lower
    // limit not to exceed the upper.
    const double maxX = std::max(b.left(), b.right() - size.width());
    double x = centreX - size.width() / 2;
    double y = plot_.top() - kCardSpacing - size.height();
    x = std::clamp(x, b.left(), maxX);
    // Keeping the card inside the top edge can push it down over the bars, so the overlap is
    // tested after this.
    y = std::clamp(y, b.top(), std::max(b.top(), b.bottom() - size.height()));
    QRectF card(QPointF(x, y), size);
    if (keepClear.isEmpty() || !card.intersects(keepClear))
        return card;
    // The card would hide the very day it describes: beside the bars instead, after them
    // where there is room, else before them.
    const double after = keepClear.right() + kCardSpacing;
    const double before = keepClear.left() - kCardSpacing - size.width();
    if (after <= maxX)
        card.moveLeft(after);
    else if (before >= b.left())
        card.moveLeft(before);
    // With no room on either side the card stays over the bars and inside the bounds.
    return card;
}
