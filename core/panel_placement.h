#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

// Where floating panels stand, in the placement plane: y grows upward and the primary
// screen's bottom-left corner is (0, 0). Rectangles are (x, y) of their bottom-left corner
// plus width and height. Windows convert at their own boundary (see fromScreen / toScreen).
struct PanelPlacement {
    PanelPlacement() = delete;

    // A short text that names an arrangement of screens, the same whatever order the
    // screens are listed in: "minX,minY,width,height" per screen (each truncated toward
    // zero), sorted as text and joined with ";". Empty for no screens.
    static QString arrangementKey(const QList<QRectF> &screens);

    // Fits a wanted panel origin onto the screen that holds most of the panel (the
    // earlier screen wins a tie): each axis is pushed inside that screen, the upper bound
    // last. Nothing when no screen overlaps the panel with a positive area.
    static std::optional<QPointF> origin(QPointF saved, QSizeF size, const QList<QRectF> &screens);

    // The area left for panels once the bars along its edges are taken out, as a menu bar
    // is: a bar that reaches into the area removes a band of the area's full width, from
    // the edge the bar lies nearer to. Bars that miss the area change nothing.
    static QRectF clearOf(const QRectF &area, const QList<QRectF> &bars);

    // The stored form of an origin: "{x, y}".
    static QString pointText(QPointF point);
    // Reads a stored origin. Anything unreadable, not finite or absurdly far away (beyond
    // any screen arrangement) reads as the zero point, which is then fitted like any other.
    static QPointF pointFromText(const QString &text);

    // Between the window system's coordinates (y down, top-left corners) and the placement
    // plane, given the primary screen's geometry in window-system coordinates.
    static QRectF fromScreen(const QRectF &rect, const QRectF &primary);
    static QPointF toScreenOrigin(QPointF origin, QSizeF size, const QRectF &primary);
    static QPointF fromScreenOrigin(QPointF topLeft, QSizeF size, const QRectF &primary);

    // The largest coordinate a stored origin may have.
    static constexpr double kFarthest = 1.0e6;
};
