/*
 * Draws the time of each day as coloured bars, with a legend above, a minute axis beside them and
 * a card for the marked day. DailyChart holds the data and the canvas reads it back through its
 * chart reference. New data goes through setSummary, which derives the legend names and the
 * tallest day, then has relayout turn them into stored label positions and bar rectangles for
 * paintEvent. The pointer goes the other way: hoverAt finds a day, setHoveredDay stores it, and a
 * repaint shows the card.
 */
#include "app/stats/daily_chart.h"

#include "app/stats/stats_paint.h"
#include "app/stats/stats_texts.h"
#include "app/ui/app_fonts.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"
#include "app/ui/themed_label.h"
#include "core/day_segment.h"
#include "core/project_slots.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Used twice, in relayout to reserve the height under the plot and in paintEvent to place the
// labels there, so both stay in step.
constexpr double kDayLabelGap = 6;
constexpr double kCardPadding = 12;
constexpr double kCardRowSpacing = 6;
constexpr double kCardSwatch = 12;
constexpr double kCardSwatchGap = 7;

// relayout measures with this font and paintEvent draws with it; a different font in either would
// make the labels miss the space kept for them.
QFont axisFont()
{
    return AppFonts::font(AppFontFace::regular, 14);
}

// The colour square of one legend item.
class LegendSwatch : public QWidget {
public:
    explicit LegendSwatch(QWidget *parent) : QWidget(parent) { setFixedSize(14, 14); }
    void setColor(const QColor &color)
    {
        if (color_ == color)
            return;
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        statsPaint::swatch(p, QRectF(rect()), color_, 3);
    }

private:
    // Invalid until updateLegend sets it, which happens before the item is first shown.
    QColor color_;
};

// The legend's items in rows: as many as fit side by side, then on the next row, from the
// leading edge. An item keeps its whole width up to kMaxItemWidth (and the row's); only a
// longer name is shortened.
class LegendFlow : public QLayout {
public:
    explicit LegendFlow(QWidget *parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    ~LegendFlow() override
    {
        // A layout owns its items and QLayout does not delete them itself. Deleting an item leaves
        // its widget alone, which belongs to its parent widget.
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem *item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    // value() gives a null pointer outside the list, which is how Qt's walk over a layout finds
    // the end.
    QLayoutItem *itemAt(int index) const override { return items_.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A trial run of arrange that moves nothing, so the height promised here is the one
    // setGeometry later needs.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override
    {
        int width = 0;
        int height = 0;
        for (QLayoutItem *item : items_) {
            if (item->isEmpty())
                continue;
            // The width wanted is that of a single row, with a gap before each item but the first.
            // Items of 100 and 400 pixels ask for 100 + 18 + 320 = 438.
            width += (width > 0 ? kSpacing : 0) + std::min(item->sizeHint().width(), kMaxItemWidth);
            height = std::max(height, item->sizeHint().height());
        }
        return {width, height};
    }
    QSize minimumSize() const override
    {
        int height = 0;
        for (QLayoutItem *item : items_)
            if (!item->isEmpty())
                height = std::max(height, item->minimumSize().height());
        // No minimum width, so the legend never keeps the chart from getting narrower; it wraps or
        // shortens names instead.
        return {0, height};
    }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

    static constexpr int kSpacing = 18;
    static constexpr int kLineSpacing = 8;
    static constexpr int kMaxItemWidth = 320;

private:
    // Walks the items from the leading edge and returns the height used; they are moved only when
    // place is true. In a width of 300, items of 120 and 140 share a row (138 + 140 = 278). A
    // third of 100 would start at 296 and end at 396, so it opens the next row, 8 pixels below the
    // tallest item of the first.
    int arrange(const QRect &rect, bool place) const
    {
        const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
        int x = 0;
        int y = 0;
        int lineHeight = 0;
        for (QLayoutItem *item : items_) {
            // Hidden legend entries count as empty, so they take neither width nor a gap.
            if (item->isEmpty())
                continue;
            const QSize hint = item->sizeHint();
            const int width = std::min({hint.width(), kMaxItemWidth, rect.width()});
            if (x > 0 && x + width > rect.width()) {
                x = 0;
                y += lineHeight + kLineSpacing;
                lineHeight = 0;
            }
            if (place) {
                const QRect logical(rect.left() + x, rect.top() + y, width, hint.height());
                // Positions are worked out left to right and mirrored here. In a 300 pixel row, an
                // item of 120 at x 0 lands at x 180 when the direction is right to left.
                item->setGeometry(QStyle::visualRect(direction, rect, logical));
            }
            x += width + kSpacing;
            lineHeight = std::max(lineHeight, hint.height());
        }
        return y + lineHeight;
    }

    QList<QLayoutItem *> items_;
};

} // namespace

DailyChart::DailyChart(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    legend_ = new QWidget(this);
    auto *row = new LegendFlow(legend_);
    // Six items at most: five slots and the other bucket.
    for (int i = 0; i <= ProjectSlots::maximum; ++i) {
        auto *item = new QWidget(legend_);
        auto *itemRow = new QHBoxLayout(item);
        itemRow->setContentsMargins(0, 0, 0, 0);
        itemRow->setSpacing(7);
        auto *swatch = new LegendSwatch(item);
        auto *label = new ThemedLabel(QString(), AppFontFace::regular, 15, &ThemeColors::ink, item);
        // A name wider than the chart gives way with "…" rather than pushing past it.
        label->setElided(true);
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        itemRow->addWidget(swatch);
        itemRow->addWidget(label);
        row->addWidget(item);
        item->hide();
        legendItems_.append(item);
        legendSwatches_.append(swatch);
        legendLabels_.append(label);
    }
    legend_->hide();
    column->addWidget(legend_);

    canvas_ = new DailyChartCanvas(*this);
    column->addWidget(canvas_);

    // A theme change needs no new layout, since the bars store slots and get their colours while
    // painting. The legend squares store a colour and must be given the new one.
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] {
        updateLegend();
        canvas_->update();
    });
    // Translated durations and dates differ in width, which can change the axis width and so the
    // whole plot; hence a relayout and not just a repaint.
    connect(&Appearance::shared(), &Appearance::languageChanged, this, [this] {
        updateLegend();
        canvas_->relayout();
    });
}

void DailyChart::setSummary(const StatsSummary &summary, const ProjectSlots &projectSlots, const QTimeZone &zone,
                            Instant now)
{
    const bool sameChart = summary.days == summary_.days && summary.segments == summary_.segments
                           && projectSlots == slots_ && zone == zone_;
    // Stored before the early return, so that the next relayout has the latest moment even if this
    // call changed nothing else.
    now_ = now;
    if (sameChart)
        return;
    summary_ = summary;
    slots_ = projectSlots;
    zone_ = zone;
    // The names and the maximum come from the new segments and must be set before updateLegend and
    // relayout, which read them.
    legendNames_ = dailyChart::legendNames(summary_.segments, slots_);
    maxMinutes_ = dailyChart::maxMinutes(summary_.segments);
    // The marked day is looked up in the geometry when painting, so a hovered day that has left
    // the range is dropped first.
    if (hoveredDay_ && !summary_.days.contains(*hoveredDay_))
        hoveredDay_.reset();
    updateLegend();
    canvas_->relayout();
}

void DailyChart::setPreviewHoverDay(std::optional<Instant> day)
{
    if (previewHoverDay_ == day)
        return;
    previewHoverDay_ = day;
    canvas_->update();
}

void DailyChart::setHoveredDay(std::optional<Instant> day)
{
    // Pointer moves within one day end here without a repaint. A new day needs only a repaint, as
    // hovering moves no bar or label.
    if (hoveredDay_ == day)
        return;
    hoveredDay_ = day;
    canvas_->update();
}

void DailyChart::updateLegend()
{
    const AppLanguage language = Appearance::shared().language();
    for (qsizetype i = 0; i < legendItems_.size(); ++i) {
        const bool shown = i < legendNames_.size();
        if (shown) {
            const QString &name = legendNames_[i];
            statsPaint::setText(legendLabels_[i], statsTexts::projectName(language, name));
            // The cast holds because the constructor fills this list with LegendSwatch objects.
            // The colour comes from the project's slot, as it does for the bars, so legend and
            // bars agree.
            static_cast<LegendSwatch *>(legendSwatches_[i])->setColor(Theme::series(slots_.slot(name)));
        }
        legendItems_[i]->setVisible(shown);
    }
    // With a single project there is nothing to tell apart, so the legend shows from two names on.
    legend_->setVisible(legendNames_.size() >= 2);
}

DailyChartCanvas::DailyChartCanvas(DailyChart &chart) : QWidget(&chart), chart_(chart)
{
    setFixedHeight(DailyChart::kChartHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without tracking, Qt sends move events only while a button is held, and hovering would do
    // nothing.
    setMouseTracking(true);
}

// Rebuilds everything that depends on size, data, language or direction. The order matters: the
// free height decides the ticks, their texts decide the axis width, that width completes the
// geometry, and the geometry places the labels and bars.
void DailyChartCanvas::relayout()
{
    const AppLanguage language = Appearance::shared().language();
    const QFontMetricsF fm(axisFont());
    DailyChartGeometry::Layout layout;
    layout.bounds = QRectF(rect());
    layout.dayLabelHeight = std::ceil(fm.height() + kDayLabelGap);
    layout.rightToLeft = layoutDirection() == Qt::RightToLeft;
    // A scale only beside bars: an empty chart shows none. Only as many labels as the axis
    // holds, however tall the tallest day.
    const qsizetype room = dailyChart::yTickRoom(DailyChartGeometry::plotHeight(layout), fm.height());
    const QList<double> ticks =
        chart_.summary().segments.isEmpty() ? QList<double>{} : dailyChart::yTicks(chart_.maxMinutes(), room);
    QStringList tickTexts;
    double axisWidth = 0;
    for (double tick : ticks) {
        // Ticks are in minutes and the duration text takes seconds, so a tick of 90 is passed as
        // 5400.
        tickTexts << appLanguage::duration(language, tick * 60);
        axisWidth = std::max(axisWidth, fm.horizontalAdvance(tickTexts.last()));
    }
    layout.axisLabelWidth = std::ceil(axisWidth);
    geometry_ = DailyChartGeometry(chart_.summary().days, chart_.maxMinutes(), chart_.now_, chart_.zone(), layout);

    minuteLabels_.clear();
    for (qsizetype i = 0; i < ticks.size(); ++i)
        minuteLabels_.append({std::round(geometry_.yOf(ticks[i])) + 0.5, tickTexts[i]});
    dayLabels_.clear();
    for (Instant labelled : dailyChart::labeledDays(chart_.summary().days))
        dayLabels_.append({geometry_.xOf(labelled), appLanguage::shortDate(language, labelled, chart_.zone())});
    bars_.clear();
    const double gap = dailyChart::gap(chart_.maxMinutes());
    const double ratio = dailyChart::barWidthRatio(chart_.summary().days.size());
    for (const DaySegment &seg : chart_.summary().segments)
        bars_.append({geometry_.barRect(seg, gap, ratio), chart_.projectSlots().slot(seg.project)});
    update();
}

void DailyChartCanvas::resizeEvent(QResizeEvent *)
{
    // The stored rectangles are in widget pixels and are wrong after any change of size.
    relayout();
}

QStringList DailyChartCanvas::minuteLabels() const
{
    QStringList out;
    for (const auto &label : minuteLabels_)
        out << label.second;
    return out;
}

void DailyChartCanvas::changeEvent(QEvent *event)
{
    // The minute axis moves to the other side with the layout direction.
    if (event->type() == QEvent::LayoutDirectionChange)
        relayout();
    QWidget::changeEvent(event);
}

// The one source of the card's content: cardSize measures these rows, paintEvent draws them and
// cardLines returns their texts. The date comes first, then one row for each piece or a single
// line saying there was no session.
QList<DailyChartCanvas::CardRow> DailyChartCanvas::cardRows(Instant day) const
{
    const AppLanguage language = Appearance::shared().language();
    const AppStrings &s = AppStrings::current();
    const ThemeColors c = Theme::current();
    QList<CardRow> rows;
    rows.append({appLanguage::shortDate(language, day, chart_.zone()), std::nullopt,
                 AppFonts::font(AppFontFace::semiBold, 15), c.ink});
    const QList<DaySegment> segments = dailyChart::segmentsOn(day, chart_.summary().segments, chart_.zone());
    if (segments.isEmpty())
        rows.append({s.noSessionThisDay, std::nullopt, AppFonts::font(AppFontFace::regular, 14), c.muted});
    double total = 0;
    for (const DaySegment &seg : segments) {
        // A piece is stored by where it starts and ends on the minute axis, so one from 30 to 75
        // lasts 45 minutes.
        const double minutes = seg.endMinutes - seg.startMinutes;
        total += minutes;
        rows.append({statsTexts::dayShare(language, seg.project, minutes),
                     Theme::series(chart_.projectSlots().slot(seg.project)), AppFonts::font(AppFontFace::regular, 14),
                     c.ink});
    }
    // With one piece the total would only repeat the row above.
    if (segments.size() >= 2)
        rows.append({s.dayTotal(appLanguage::duration(language, dailyChart::displaySeconds(total))), std::nullopt,
                     AppFonts::font(AppFontFace::medium, 14), c.muted});
    return rows;
}

// The widest row sets the width, and the heights add up with a gap between rows. Three rows of 18
// pixels give 54 + 2 * 6 + 2 * 12 = 90. Row heights and swatch offsets must match those in
// paintEvent, or the text would leave the card.
QSizeF DailyChartCanvas::cardSize(const QList<CardRow> &rows) const
{
    double width = 0;
    double height = 0;
    for (const CardRow &row : rows) {
        const QFontMetricsF fm(row.font);
        double w = fm.horizontalAdvance(row.text);
        double h = fm.height();
        if (row.swatch) {
            w += kCardSwatch + kCardSwatchGap;
            h = std::max(h, kCardSwatch);
        }
        width = std::max(width, w);
        height += h;
    }
    height += kCardRowSpacing * double(std::max<qsizetype>(0, rows.size() - 1));
    return QSizeF(std::ceil(width + 2 * kCardPadding), std::ceil(height + 2 * kCardPadding));
}

// Joins the bars of one day, using the same gap and width ratio as relayout so that the result
// matches what is drawn. The empty starting rectangle adds nothing to the union, and a day without
// pieces returns it unchanged.
QRectF DailyChartCanvas::stackRect(Instant day) const
{
    const double gap = dailyChart::gap(chart_.maxMinutes());
    const double ratio = dailyChart::barWidthRatio(chart_.summary().days.size());
    QRectF area;
    for (const DaySegment &seg : dailyChart::segmentsOn(day, chart_.summary().segments, chart_.zone()))
        area = area.united(geometry_.barRect(seg, gap, ratio));
    return area;
}

QRectF DailyChartCanvas::cardRect() const
{
    const std::optional<Instant> day = chart_.markedDay();
    if (!day)
        return {};
    // The same call as in paintEvent, so this is the place where the card is painted.
    return geometry_.cardRect(geometry_.centreOfDay(*day), cardSize(cardRows(*day)), stackRect(*day));
}

QStringList DailyChartCanvas::cardLines() const
{
    QStringList lines;
    if (const std::optional<Instant> day = chart_.markedDay())
        for (const CardRow &row : cardRows(*day))
            lines << row.text;
    return lines;
}

// Paints from back to front: grid and labels, bars, the marker line, then the card, which must
// come last to cover what lies under it.
void DailyChartCanvas::paintEvent(QPaintEvent *)
{
    const ThemeColors c = Theme::current();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF plot = geometry_.plot();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = axisFont();
    const QFontMetricsF fm(font);
    p.setFont(font);

    // Grid lines and minute labels on the leading side.
    const double axisWidth = std::max(0.0, plot.left() - geometry_.bounds().left() - 8);
    const double labelWidth = rtl ? geometry_.bounds().right() - plot.right() - 8 : axisWidth;
    for (const auto &[y, text] : minuteLabels_) {
        p.setPen(QPen(c.line, 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        const QRectF r(rtl ? plot.right() + 8 : geometry_.bounds().left(), y - fm.height() / 2, labelWidth,
                       fm.height());
        p.setPen(c.muted);
        p.drawText(r, (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, text);
    }

    // Date labels under the middle of their days, kept inside the chart.
    p.setPen(c.muted);
    for (const auto &[centre, text] : dayLabels_) {
        const double w = fm.horizontalAdvance(text);
        // Centres the label and then pushes it inside the edges: in a chart from 0 to 600, a label
        // 40 wide centred on 590 would start at 570 and is moved to 560. The inner max keeps the
        // upper limit from falling below the lower one when the label is wider than the chart,
        // which std::clamp does not allow.
        const double x = std::clamp(centre - w / 2, geometry_.bounds().left(),
                                    std::max(geometry_.bounds().left(), geometry_.bounds().right() - w));
        p.drawText(QRectF(x, plot.bottom() + kDayLabelGap, w + 1, fm.height()), Qt::AlignLeft | Qt::AlignTop, text);
    }

    // The pieces, each placed by its own extent.
    const ColorTheme theme = Appearance::shared().theme();
    for (const Bar &bar : bars_)
        statsPaint::swatch(p, bar.rect, Theme::series(bar.slot, theme), 4);

    const std::optional<Instant> marked = chart_.markedDay();
    // The marker line and the card belong to a marked day; without one the chart is complete here.
    if (!marked)
        return;
    const double x = geometry_.centreOfDay(*marked);
    QColor rule = c.muted;
    rule.setAlphaF(rule.alphaF() * 0.35);
    p.setPen(QPen(rule, 1));
    p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));

    const QList<CardRow> rows = cardRows(*marked);
    const QRectF card = geometry_.cardRect(x, cardSize(rows), stackRect(*marked));
    QPainterPath path;
    // Inset by half a pixel so that the one pixel outline stays inside the card's rectangle.
    path.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(path, c.base);
    p.strokePath(path, QPen(c.line, 1));

    QTextOption option;
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    // cardSize measured each row as one line, so wrapping would need height the card does not
    // have.
    option.setWrapMode(QTextOption::NoWrap);
    const QRectF inner = card.adjusted(kCardPadding, kCardPadding, -kCardPadding, -kCardPadding);
    double y = inner.top();
    for (const CardRow &row : rows) {
        const QFontMetricsF rowMetrics(row.font);
        const double h = row.swatch ? std::max(rowMetrics.height(), kCardSwatch) : rowMetrics.height();
        QRectF textRect(inner.left(), y, inner.width(), h);
        if (row.swatch) {
            const double sx = rtl ? inner.right() - kCardSwatch : inner.left();
            statsPaint::swatch(p, QRectF(sx, y + (h - kCardSwatch) / 2, kCardSwatch, kCardSwatch), *row.swatch, 3);
            // The text gives up 12 + 7 = 19 pixels on the side of the swatch, the same amount
            // cardSize added to the row's width.
            textRect = rtl ? textRect.adjusted(0, 0, -(kCardSwatch + kCardSwatchGap), 0)
                           : textRect.adjusted(kCardSwatch + kCardSwatchGap, 0, 0, 0);
        }
        p.setFont(row.font);
        p.setPen(row.color);
        p.drawText(textRect, row.text, option);
        y += h + kCardRowSpacing;
    }
}

void DailyChartCanvas::hoverAt(double x)
{
    // A plot without width has no days to find, so the hovered day stays as it is.
    if (geometry_.plot().width() <= 0)
        return;
    const std::optional<qsizetype> day = geometry_.dayAt(x);
    // dayAt returns an index into the days the geometry was built from. It fits the current
    // summary because setSummary calls relayout as soon as it replaces the days. No index clears
    // the hover.
    chart_.setHoveredDay(day ? std::optional<Instant>(chart_.summary().days[*day]) : std::nullopt);
}

void DailyChartCanvas::mouseMoveEvent(QMouseEvent *event)
{
    hoverAt(event->position().x());
    QWidget::mouseMoveEvent(event);
}

void DailyChartCanvas::leaveEvent(QEvent *event)
{
    // No move event arrives once the pointer is outside, so without this the last card would stay
    // open.
    chart_.setHoveredDay(std::nullopt);
    QWidget::leaveEvent(event);
}
