#pragma once

#include <QWidget>

// The rounded box around a text field: the theme's raised fill with a one-pixel line,
// 18 of padding at both sides, at least `minHeight` high with the field centred.
class EntryBox : public QWidget {
    Q_OBJECT
public:
    EntryBox(QWidget *field, double minHeight, QWidget *parent = nullptr);

    QWidget *field() const { return field_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *field_;
};
