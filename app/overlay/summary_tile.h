#pragma once

#include <QString>
#include <QWidget>

// One figure of the session summary: a large value over a short caption on a raised
// tile. Both lines stay on one line, shrinking a little before they are cut.
class SummaryTile : public QWidget {
    Q_OBJECT
public:
    explicit SummaryTile(QWidget *parent);

    void set(const QString &value, const QString &label);
    QString value() const { return value_; }
    QString label() const { return label_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    double scale() const;

    QString value_;
    QString label_;
};
