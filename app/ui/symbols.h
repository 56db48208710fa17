#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

class QPainter;
class QRectF;

// The one table of the program's symbols. Screens name a symbol ("play.fill",
// "iphone", ...); each name is drawn either from a small picture of our own or from the
// desktop's icon theme under its freedesktop name. Names outside the table are looked
// up in the icon theme as they stand, and whatever cannot be found is drawn as a dot,
// never as an empty box.
class Symbols {
public:
    Symbols() = delete;

    struct Entry {
        const char *name;
        // The freedesktop icon name used when there is no picture of our own.
        const char *freedesktopName;
        // An SVG of our own, drawn in black on a 24 x 24 grid; null for theme icons.
        const char *svg;
    };

    static const QList<Entry> &table();
    static const Entry *find(const QString &name);
    static bool hasOwnPicture(const QString &name);

    // The symbol as a single-colour image of `side` device pixels, tinted `color`; null
    // when neither a picture nor a theme icon exists.
    static QImage image(const QString &name, int side, const QColor &color);
    // The symbol as an icon (for menus and buttons that take a QIcon).
    static QIcon icon(const QString &name);
    // Draws the symbol tinted into a square (centred in `rect`); a dot when none exists.
    static void paint(QPainter &p, const QRectF &rect, const QString &name, const QColor &color);
};
