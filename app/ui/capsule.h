#pragma once

#include <QPainterPath>
#include <QRectF>

// A rectangle with fully rounded ends: the shape of the program's pill buttons and segments.
inline QPainterPath capsule(const QRectF &r)
{
    QPainterPath path;
    const double radius = r.height() / 2;
    path.addRoundedRect(r, radius, radius);
    return path;
}
