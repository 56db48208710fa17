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

    // Moves a panel's first origin off the panels already shown, keeping `gap` between
    // them: below the one it meets, or above it where below leaves the area. An origin
    // that meets none stays as it is.
    static QPointF apart(QPointF origin, QSizeF size, const QRectF &area, const QList<QRectF> &shown, double gap);

    // Moves a panel's first origin off what it must keep clear of (the backdrop's clock,
    // quote and button), keeping `gap` from each: to the nearest place inside `area` that
    // meets none of them, tried at the wanted coordinates, at the area's edges and beside
    // each of them on each axis. Where no place meets none, the one that covers least of
    // them (by area, gap included), the nearest among equals, and between places equal in
    // both the lower one, then the one further left, whatever order they are found in. An
    // origin that meets none stays as it is.
    static QPointF awayFrom(QPointF origin, QSizeF size, const QRectF &area, const QList<QRectF> &keepClear, double gap);
    // The same with kinds of things to keep clear of, most important first, and `margin`
    // kept from the area's edges where the panel fits inside it: where no place meets none,
    // the place that covers least of the first kind, among equals least of the next, and so
    // on, the nearest among equals in all.
    static QPointF awayFrom(QPointF origin, QSizeF size, const QRectF &area, const QList<QList<QRectF>> &keepClear,
                            double gap, double margin);
    // What a panel at `panel` covers of each kind of `keepClear` (each rectangle grown by
    // `gap`), as the sum of the areas it shares with them, most important first. Places
    // compare by these lists in order: the one that covers less of the first kind, among
    // equals less of the next, and so on.
    static QList<double> covers(const QRectF &panel, const QList<QList<QRectF>> &keepClear, double gap);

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
