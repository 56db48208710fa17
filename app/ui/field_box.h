#pragma once

#include <QWidget>
#include <optional>

class QHBoxLayout;

// The rounded, outlined box every text input sits in: the theme's raised fill, a 1-point
// outline, 18 x scale of side padding and a least height of minHeight x scale. Without a
// fixed scale it follows the overlay factor of its window. While the keyboard has brought
// the focus to a field of the box, a ring in the accent takes the outline's place.
class FieldBox : public QWidget {
    Q_OBJECT
public:
    FieldBox(double minHeight, std::optional<double> scale, QWidget *parent = nullptr);
    // A main-window box (scale 1) around one field, as wide as it is offered and at least
    // `minHeight` tall (controlHeight gives each place's).
    static FieldBox *around(QWidget *field, double minHeight, QWidget *parent = nullptr);

    // Where the boxed content goes (a field, or a field and a button).
    QHBoxLayout *row() const { return row_; }
    double scale() const;
    // The least height before the scale.
    double minHeight() const { return minHeight_; }
    double cornerRadius() const { return 14 * scale(); }
    // A field of the box holds the focus the keyboard brought it.
    bool showsFocus() const;

    static constexpr double kFocusRingWidth = 2;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void applyScale();

    double minHeight_;
    std::optional<double> scale_;
    QHBoxLayout *row_;
};
