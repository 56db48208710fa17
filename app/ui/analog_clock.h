#pragma once

#include "core/app_language.h"
#include "core/clock_face.h"
#include "core/clock_hands.h"

#include <QColor>
#include <QPixmap>
#include <QTime>
#include <QWidget>
#include <functional>
#include <optional>

// A round clock face for a given wall-clock time: a ring, an optional arc showing the
// share of the session plan still ahead, hour marks (numerals at 12, 3, 6 and 9 on
// faces of 120 and more), two hands and a centre dot. It does not tick: its user sets
// a new time. The face is never mirrored, also in right-to-left layouts.
class AnalogClock : public QWidget {
    Q_OBJECT
public:
    // The text that names the shown time for assistive technology.
    using LabelFunction = std::function<QString(AppLanguage, const QTime &)>;

    AnalogClock(const QTime &time, std::optional<double> remainingFraction, double size, QWidget *parent = nullptr);

    QTime time() const { return time_; }
    void setTime(const QTime &time);
    std::optional<double> remainingFraction() const { return remainingFraction_; }
    void setRemainingFraction(std::optional<double> fraction);
    double faceSize() const { return size_; }
    void setFaceSize(double size);

    // Replaces the default label (the time of day in the language's digits).
    void setLabelFunction(LabelFunction label);

    ClockHands hands() const;
    ClockFace face() const { return ClockFace::forSize(size_); }
    // The numeral shown at an hour position (0 is 12 o'clock) in the current language.
    static QString numeral(AppLanguage language, int hourPosition);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // What the still part of the face (ring, face, marks, numerals) is drawn from.
    struct DialLook {
        double size = 0;
        QSize widget;
        qreal pixelRatio = 0;
        AppLanguage language = AppLanguage::persian;
        QColor ring;
        QColor face;
        QColor marks;
        QColor numerals;
        bool operator==(const DialLook &) const = default;
    };
    void refreshLabel();
    QPixmap drawDial(const DialLook &look) const;

    QTime time_;
    std::optional<double> remainingFraction_;
    double size_;
    LabelFunction label_;
    // The still part, drawn once per look: the clock is repainted every second while only its
    // hands and its arc move.
    QPixmap dial_;
    DialLook dialLook_;
};
