#pragma once

#include "app/ui/binding.h"
#include "app/ui/theme_colors.h"
#include "core/profile.h"

#include <QWidget>

class SegmentedBar;
struct ThemeColors;
class ThemedLabel;

// The ring of the plan preview: a base ring in the theme's line colour, a fixed arc over
// four fifths of it in the accent gradient, and in its middle the plan's whole length
// in large type with the caption "Whole session" under it. The arc is decoration: it
// does not follow the plan.
class PlanRing : public QWidget {
    Q_OBJECT
public:
    explicit PlanRing(QWidget *parent = nullptr);

    // The length text and the caption; repaints only when they differ.
    void setTexts(const QString &length, const QString &caption);
    QString lengthText() const { return length_; }
    QString caption() const { return caption_; }
    // The point size the length is drawn at: 68, shrunk to fit down to 34.
    double lengthPointSize() const;

    QSize sizeHint() const override;

    static constexpr double kDiameter = 310;
    static constexpr double kStroke = 14;
    static constexpr double kArcFraction = 0.8;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF circleRect() const;
    // The part of the ring's hole the readout is drawn in.
    QRectF readoutRect() const;
    void drawRing(QPainter &p, const QRectF &circle, const ThemeColors &c) const;
    void drawReadout(QPainter &p, const QRectF &circle, const ThemeColors &c) const;

    QString length_;
    QString caption_;
};

// The preview column beside the start form: the ring with the plan's length, the mode
// switch and a line describing the chosen mode. It writes only the profile's mode.
class PlanPreview : public QWidget {
    Q_OBJECT
public:
    explicit PlanPreview(Binding<Profile> profile, QWidget *parent = nullptr);

    void setBinding(Binding<Profile> profile);
    // Shows the profile's current value in the current language; writes nothing.
    void refresh();

    PlanRing *ring() const { return ring_; }
    SegmentedBar *modeSwitch() const { return switch_; }
    ThemedLabel *detail() const { return detail_; }

private:
    Binding<Profile> profile_;
    PlanRing *ring_;
    SegmentedBar *switch_;
    ThemedLabel *detail_;
};
