#pragma once

#include "app/ui/themed_label.h"

#include <QWidget>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;
class QVariantAnimation;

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

// Two soft concentric discs that grow and shrink at a breathing pace (4 s each way) while
// shown. Decorative only.
class BreathingCircle : public QWidget {
    Q_OBJECT
public:
    explicit BreathingCircle(QWidget *parent);

    // Starts from rest again (a new warning).
    void restart();
    // The size of the discs against their full size: 0.72 at rest, up to 1.0.
    double expansion() const { return expansion_; }
    bool isBreathing() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    QVariantAnimation *breath_;
    double expansion_ = 0.72;
};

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

// Fills a rounded rectangle of the theme's raised colour, the surface of cards and tiles.
void paintRaised(QWidget *widget, double radius);

// The face at the largest whole size, from `points` down to `least` of it, at which the
// text fits the width on one line; the smallest of them when none does.
QFont fittedLineFont(const QString &text, double width, AppFontFace face, double points, double least);
