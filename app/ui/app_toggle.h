#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// The program's on/off switch: a 46 x 26 capsule whose knob sits at the trailing end
// when on. The label is not drawn; it names the switch for assistive technology, whose
// value reads "1" or "0".
class AppToggle : public QAbstractButton {
    Q_OBJECT
public:
    explicit AppToggle(const QString &label, bool isOn = false, QWidget *parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on) { setChecked(on); }
    QString label() const { return accessibleName(); }
    void setLabel(const QString &label) { setAccessibleName(label); }

    // Where the knob is: 0 at the off end, 1 at the on end (animated between them).
    double knobPosition() const { return knobPosition_; }
    // The knob's rectangle for a given position, in widget coordinates.
    QRectF knobRect(double position) const;

    QSize sizeHint() const override;

signals:
    // Emitted once per change, with the new state (same as toggled()).
    void isOnChanged(bool isOn);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    bool keyboardFocus_ = false;
    QVariantAnimation *animation_;
    double knobPosition_;
};
