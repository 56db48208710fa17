#pragma once

#include "app/ui/card_surface.h"

// One figure of the statistics: a large value over a small caption on a card. Both texts
// stay on one line, shrinking a little before they are cut; tiles that share a row shrink
// together, so every value of the row stands in one size, and every caption in one.
class StatTile : public CardSurface {
    Q_OBJECT
public:
    StatTile(const QString &value = {}, const QString &label = {}, QWidget *parent = nullptr);

    const QString &value() const { return value_; }
    const QString &label() const { return label_; }
    void setValue(const QString &value);
    void setLabel(const QString &label);
    // The tiles of one row, this one among them.
    void shareSizesWith(const QList<StatTile *> &row);
    // The sizes the row's texts are drawn at.
    QFont shownValueFont() const;
    QFont shownLabelFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The largest of the two faces at which every tile of the row fits its text.
    QFont sharedFont(const QFont &base, QString StatTile::*text, double minimumScale) const;
    void updateRow();

    QString value_;
    QString label_;
    QList<StatTile *> row_;
};
