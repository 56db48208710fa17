#pragma once

#include <QWidget>

class QVBoxLayout;
class ThemedLabel;

// What a page shows where it has nothing to list: a symbol on its badge above a muted,
// centred sentence, and any further lines below it. The badge is decoration; a screen
// reader reads the sentences.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    // `padding` above and below; the sentence in `points`.
    EmptyState(const QString &symbolName, int padding, double points, QWidget *parent = nullptr);

    ThemedLabel *label() const { return label_; }
    // A further muted, centred line below the sentence.
    ThemedLabel *addLine(double points);

private:
    ThemedLabel *centredLine(double points);

    QVBoxLayout *column_;
    ThemedLabel *label_;
};
