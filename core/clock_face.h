#pragma once

#include <QList>

// One hour position of the face: a numeral at `numeralDistance`, or a stroke from
// `from` to `to` (distances from the centre).
struct ClockMark {
    int hour = 0; // 0 is the 12 o'clock position
    bool isNumeral = false;
    double from = 0;
    double to = 0;
    double numeralDistance = 0;

    bool operator==(const ClockMark &) const = default;
};

// Every length of a clock face of side `size`, so drawing and tests share one source.
struct ClockFace {
    double size = 0;
    double ringWidth = 0;
    double ringRadius = 0; // the middle of the ring's stroke
    double faceRadius = 0;
    double markWidth = 0;
    double hourHandLength = 0;
    double hourHandWidth = 0;
    double minuteHandLength = 0;
    double minuteHandWidth = 0;
    double centreDotRadius = 0;
    double numeralFontSize = 0;

    static ClockFace forSize(double size);
    // Large faces show numerals at 12, 3, 6 and 9.
    bool showsNumerals() const { return size >= 120; }
    QList<ClockMark> marks() const;
};
