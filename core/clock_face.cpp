/*
 * Derives the lengths of a clock face from its side, then places the twelve hour marks from those
 * lengths. forSize() must fill the face before marks() is called, as the marks scale with
 * `faceRadius`.
 */
#include "core/clock_face.h"

#include <algorithm>
#include <cmath>

ClockFace ClockFace::forSize(double size)
{
    ClockFace f;
    f.size = size;
    f.ringWidth = 0.05 * size;
    f.ringRadius = 0.5 * size - 0.5 * f.ringWidth;
    // Uses the two lengths above, so the order matters: side 200 gives ring width 10, ring radius
    // 95 and face radius 84, inside the ring's inner edge at 90.
    f.faceRadius = f.ringRadius - 1.1 * f.ringWidth;
    // The lower limits on widths keep strokes visible on small faces: at side 50, 0.4 becomes 1.
    f.markWidth = std::max(0.008 * size, 1.0);
    f.hourHandLength = 0.5 * f.faceRadius;
    f.hourHandWidth = std::max(0.03 * size, 2.5);
    f.minuteHandLength = 0.72 * f.faceRadius;
    f.minuteHandWidth = std::max(0.018 * size, 2.0);
    f.centreDotRadius = f.hourHandWidth;
    f.numeralFontSize = 0.1 * size;
    return f;
}

QList<ClockMark> ClockFace::marks() const
{
    QList<ClockMark> out;
    for (int i = 0; i < 12; ++i) {
        ClockMark m;
        m.hour = i;
        const bool main = i % 3 == 0;
        if (main && showsNumerals()) {
            m.isNumeral = true;
            m.numeralDistance = 0.8 * faceRadius;
        } else {
            m.from = (main ? 0.8 : 0.86) * faceRadius;
            m.to = 0.93 * faceRadius;
        }
        out.append(m);
    }
    return out;
}
