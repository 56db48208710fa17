#pragma once

#include "core/daily_chart_geometry.h"
#include "core/project_slots.h"

#include <QWidget>

class DailyChartCanvas;
class ThemedLabel;

// Focus time day by day: one stacked bar per day, one piece per project, a legend of the
// projects above when there are two or more, and the breakdown of the day under the
// pointer on a card. Hovering reads the summary it was given and never recomputes it.
class DailyChart : public QWidget {
    Q_OBJECT
public:
    explicit DailyChart(QWidget *parent = nullptr);

    // `zone` decides the calendar days; `now` only matters when there are no days.
    void setSummary(const StatsSummary &summary, const ProjectSlots &projectSlots, const QTimeZone &zone, Instant now);
    const StatsSummary &summary() const { return summary_; }
    const ProjectSlots &projectSlots() const { return slots_; }

    // A day whose rule and card show while nothing is hovered.
    void setPreviewHoverDay(std::optional<Instant> day);
    std::optional<Instant> hoveredDay() const { return hoveredDay_; }
    // The day that carries the rule and the card: the hovered one, else the preview.
    std::optional<Instant> markedDay() const { return hoveredDay_ ? hoveredDay_ : previewHoverDay_; }

    QList<QString> legendNames() const { return legendNames_; }
    double maxMinutes() const { return maxMinutes_; }
    QWidget *legend() const { return legend_; }
    const QList<ThemedLabel *> &legendLabels() const { return legendLabels_; }
    DailyChartCanvas *canvas() const { return canvas_; }
    const QTimeZone &zone() const { return zone_; }

    static constexpr int kChartHeight = 240;

private:
    friend class DailyChartCanvas;
    void setHoveredDay(std::optional<Instant> day);
    void updateLegend();

    StatsSummary summary_;
    ProjectSlots slots_;
    QTimeZone zone_ = QTimeZone::utc();
    Instant now_ = 0;
    QList<QString> legendNames_;
    double maxMinutes_ = 1;
    std::optional<Instant> previewHoverDay_;
    std::optional<Instant> hoveredDay_;

    QWidget *legend_;
    QList<QWidget *> legendItems_;
    QList<QWidget *> legendSwatches_;
    QList<ThemedLabel *> legendLabels_;
    DailyChartCanvas *canvas_;
};

// The plot of the daily chart with its axes, the hover rule and the day card. It paints
// from the geometry that the hover handling uses too.
class DailyChartCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DailyChartCanvas(DailyChart &chart);

    const DailyChartGeometry &geometry() const { return geometry_; }
    // Where the card of the marked day is drawn; empty when no day is marked.
    QRectF cardRect() const;
    // The lines of the marked day's card, top to bottom.
    QStringList cardLines() const;

    // Recomputes the pixel geometry after a new summary, size or language.
    void relayout();
    // The minute scale's labels as drawn, bottom to top.
    QStringList minuteLabels() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct CardRow {
        QString text;
        std::optional<QColor> swatch;
        QFont font;
        QColor color;
    };
    QList<CardRow> cardRows(Instant day) const;
    QSizeF cardSize(const QList<CardRow> &rows) const;
    // The area the marked day's bars cover, which its card keeps clear of.
    QRectF stackRect(Instant day) const;
    void hoverAt(double x);

    DailyChart &chart_;
    DailyChartGeometry geometry_;
    // Worked out once per summary, size or language, so a hover only paints.
    struct Bar {
        QRectF rect;
        std::optional<int> slot;
    };
    QList<Bar> bars_;
    QList<std::pair<double, QString>> minuteLabels_; // y, text
    QList<std::pair<double, QString>> dayLabels_;    // centre x, text
};
