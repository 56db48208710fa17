#pragma once

#include <QPointF>

class QPainter;

// The program's tick: an open ring in the muted colour, or a disc in the accent with a
// check in the page colour. Every list that ticks its rows draws this one.
namespace roundTick {

inline constexpr double kRadius = 9.5;

void paint(QPainter &p, const QPointF &centre, bool ticked, double radius = kRadius);

} // namespace roundTick
