#include "app/ui/fitted_line_font.h"

#include <QFontMetricsF>
#include <algorithm>

QFont fittedLineFont(const QString &text, double width, AppFontFace face, double points, double least)
{
    QFont font = AppFonts::font(face, points);
    const double natural = QFontMetricsF(font).horizontalAdvance(text);
    if (natural <= width || natural <= 0)
        return font;
    // Sizes are whole pixels: the share that fits exactly may round up to one that does not.
    const int smallest = AppFonts::font(face, points * least).pixelSize();
    font = AppFonts::font(face, std::max(points * least, points * width / natural));
    while (QFontMetricsF(font).horizontalAdvance(text) > width && font.pixelSize() > smallest)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}
