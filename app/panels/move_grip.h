#pragma once

#include <QWidget>

// The four-way arrow at the leading end of a movable panel: it shows that the panel can
// be dragged and lets every press through to the panel beneath it.
class MoveGrip : public QWidget {
    Q_OBJECT
public:
    explicit MoveGrip(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
