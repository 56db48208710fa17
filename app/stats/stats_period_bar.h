#pragma once

#include "core/stats_types.h"

#include <QWidget>

// The capsule of period segments in the page's header. Segments share the width it is
// given; the chosen one is filled. Clicks and the arrow keys change the choice.
class StatsPeriodBar : public QWidget {
    Q_OBJECT
public:
    explicit StatsPeriodBar(QWidget *parent = nullptr);

    StatsPeriod selection() const { return selection_; }
    // Notifies only on a change.
    void setSelection(StatsPeriod period);
    // One title per case of statsPeriod::allCases(), in that order.
    void setTitles(const QStringList &titles);
    const QStringList &titles() const { return titles_; }

    // Where a segment is drawn and takes clicks.
    QRectF segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void selectionChanged(StatsPeriod period);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    StatsPeriod selection_ = StatsPeriod::week;
    QStringList titles_;
};
