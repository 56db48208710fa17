#pragma once

#include "app/ui/card.h"

// One figure of the statistics: a large value over a small caption on a card. Both texts
// stay on one line, shrinking a little before they are cut.
class StatTile : public CardSurface {
    Q_OBJECT
public:
    StatTile(const QString &value = {}, const QString &label = {}, QWidget *parent = nullptr);

    const QString &value() const { return value_; }
    const QString &label() const { return label_; }
    void setValue(const QString &value);
    void setLabel(const QString &label);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString value_;
    QString label_;
};
