#pragma once

#include "app/ui/themed_label.h"

// A label of the full-screen screens: its face size is a base size times the overlay
// factor of its window, and it wraps long text. Text is plain and set only when it changes.
class OverlayLabel : public ThemedLabel {
    Q_OBJECT
public:
    OverlayLabel(AppFontFace face, double basePoints, ColorRole color, QWidget *parent);

    void setTextIfChanged(const QString &text);
    double basePoints() const { return basePoints_; }

protected:
    bool event(QEvent *event) override;

private:
    AppFontFace face_;
    double basePoints_;
};
