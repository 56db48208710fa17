#pragma once

#include <QWidget>

// A one-pixel rule across a card, in the theme's line colour, as wide as the card's content.
class Hairline : public QWidget {
public:
    explicit Hairline(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};
