#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class OverlayLabel;
class QVBoxLayout;

// The session's goal on a raised card: a small label, the goal in large type (left out
// when empty) and an optional detail line.
class IntentCard : public QWidget {
    Q_OBJECT
public:
    explicit IntentCard(QWidget *parent);

    void set(const QString &label, const QString &intent, const std::optional<QString> &detail);

    OverlayLabel *labelLine() const { return label_; }
    OverlayLabel *intentLine() const { return intent_; }
    OverlayLabel *detailLine() const { return detail_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void applyScale();

    QVBoxLayout *column_;
    OverlayLabel *label_;
    OverlayLabel *intent_;
    OverlayLabel *detail_;
};
