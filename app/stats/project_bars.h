#pragma once

#include "core/project_slots.h"
#include "core/project_total.h"

#include <QWidget>

// Focus time per project: one row each with the name, a bar in the project's colour as
// long as its share of the largest total, and the time. The names' column is kNameWidth
// wide, so the bars of every period start at one line; a name beyond it is shortened.
// Resting on a row tells the name, the time and the number of sessions.
class ProjectBars : public QWidget {
    Q_OBJECT
public:
    explicit ProjectBars(QWidget *parent = nullptr);

    void setTotals(const QList<ProjectTotal> &totals, const ProjectSlots &projectSlots);
    const QList<ProjectTotal> &totals() const { return totals_; }
    const ProjectSlots &projectSlots() const { return slots_; }

    // Pixel geometry of a row, in widget coordinates, for painting, hit tests and tests.
    QRectF rowRect(qsizetype row) const;
    QRectF barRect(qsizetype row) const;
    std::optional<qsizetype> rowAt(const QPoint &pos) const;
    // The width of the names' column.
    static constexpr double nameWidth() { return kNameWidth; }
    // The help text of a row in the current language.
    QString helpText(qsizetype row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kRowHeight = 30;
    static constexpr int kRowSpacing = 12;
    static constexpr int kNameWidth = 120;
    static constexpr int kDurationWidth = 150;
    static constexpr int kColumnSpacing = 14;
    static constexpr int kBarHeight = 18;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Mirrors a rectangle given from the leading edge under a right-to-left layout.
    QRectF visual(const QRectF &logical) const;

    QList<ProjectTotal> totals_;
    ProjectSlots slots_;
    double largest_ = 1;
};
