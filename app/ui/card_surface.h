#pragma once

#include <QWidget>

// A rounded, slightly raised surface behind any content: the theme's raised fill with
// a one-pixel line around it. It adds no padding of its own.
class CardSurface : public QWidget {
    Q_OBJECT
public:
    explicit CardSurface(double cornerRadius, QWidget *parent = nullptr);

    double cornerRadius() const { return cornerRadius_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double cornerRadius_;
};
