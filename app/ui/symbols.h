#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>
#include <thread>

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

    // The side in device pixels paint() draws a square of `side` at.
    static int deviceSide(double side, double devicePixelRatio);

    // A symbol at a side in device pixels.
    struct Sized {
        QString name;
        int side = 0;
    };

    // While it lives, draws the shapes of our own pictures among `symbols` on a helper
    // thread, in order, so that the first paint finds them drawn. image() takes a shape
    // drawn there, waits for the one being drawn, and draws one the helper has not reached
    // itself. Shapes drawn already start no thread. Destroying it skips what is left and
    // waits for the shape at hand.
    class RenderAhead {
    public:
        explicit RenderAhead(const QList<Sized> &symbols);
        // Waits until every shape is drawn.
        void finish();

    private:
        std::jthread drawing_;
    };

    // Forgets every image and shape drawn so far, so that the next are drawn anew; for tests
    // that compare drawings. Shapes being drawn stay.
    static void forgetDrawn();
};
