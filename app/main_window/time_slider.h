#pragma once

#include "app/ui/binding.h"
#include "app/ui/theme_colors.h"
#include "core/timing_slider_spec.h"

#include <QString>
#include <QWidget>

class QSlider;
class ThemedLabel;

// One labelled slider over a whole-number timing: the title at the leading edge, the
// value (a count or a duration) at the trailing edge, the slider under them. A moved
// slider writes the nearest step within the range through the binding, once for each
// new value. A stored value outside the range is shown as stored and written only
// when the user moves the slider.
class TimeSlider : public QWidget {
    Q_OBJECT
public:
    TimeSlider(const QString &title, Binding<qint64> value, const TimingSliderSpec &limits, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    // A new target; the shown value follows at once.
    void setBinding(Binding<qint64> value);
    // Reads the bound value again and shows it, without writing.
    void refresh();

    const TimingSliderSpec &limits() const { return limits_; }
    QSlider *slider() const { return slider_; }
    QString valueText() const;
    QString title() const;
    bool isDragging() const;

    // What the slider does when it reports a position: snap, then write when the value
    // differs from the stored one.
    void positionReported(double position);

    // The unfilled track and the knob: both stand out at least 3:1 from the page.
    static QColor trackColor(const ThemeColors &colors);
    static QColor knobColor(const ThemeColors &colors);

signals:
    // The user let go of the slider.
    void released();

private:
    TimingSliderSpec limits_;
    Binding<qint64> value_;
    ThemedLabel *title_;
    ThemedLabel *value_label_;
    QSlider *slider_;
};
