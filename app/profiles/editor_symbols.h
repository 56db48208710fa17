#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The symbols of the profiles page and its editor.
namespace editorSymbols {

// Symbols drawn beside texts, by their freedesktop icon names. The icon theme draws them
// where it has them; otherwise a plain drawing of the same idea stands in.
inline constexpr const char *plusSymbol = "list-add";
inline constexpr const char *trashSymbol = "user-trash";
inline constexpr const char *warningSymbol = "dialog-warning";
inline constexpr const char *crossSymbol = "window-close";

// Paints the symbol in one colour, centred in `rect`.
void paintSymbol(QPainter &p, const QRectF &rect, const char *name, const QColor &color);

} // namespace editorSymbols
