#pragma once

#include <QFont>
#include <QString>
#include <thread>

// The four faces of the program's one font family.
enum class AppFontFace { regular, medium, semiBold, bold };

// Makes the Vazirmatn faces shipped beside the binary usable and hands out fonts at
// fixed sizes. A face whose file is missing or rejected is replaced by the system font
// at the same size.
class AppFonts {
public:
    AppFonts() = delete;

    // "Vazirmatn-Regular", "Vazirmatn-Medium", "Vazirmatn-SemiBold", "Vazirmatn-Bold".
    static QString faceName(AppFontFace face);

    // $SORVANEL_FONT_DIR when set, else "Fonts" beside the binary, else the installed fonts.
    static QString defaultDirectory();

    // Starts, on a helper thread, reading the system's font configuration and adding every
    // "*.ttf" of the folder to it for this process only; call before the toolkit starts. The
    // toolkit then finds the faces among the system's fonts when it first lists them, and
    // registerFonts() for the same folder takes them without loading the files again.
    static void prepareAhead(const QString &directory);
    static void prepareAhead() { prepareAhead(defaultDirectory()); }
    // Registers every "*.ttf" of the folder for this process only, replacing what an
    // earlier call registered with the toolkit. Failures are quiet. Returns how many faces
    // are usable.
    static int registerFonts(const QString &directory);
    static int registerFonts() { return registerFonts(defaultDirectory()); }

    // While it lives, the toolkit lists the system's fonts on a helper thread, so that the
    // first text drawn finds the list made. The toolkit's font functions may be called from
    // any thread meanwhile; they wait for the list.
    class ListAhead {
    public:
        ListAhead();

    private:
        std::jthread listing_;
    };

    static bool isAvailable(AppFontFace face);

    // The face at `points` (one point is one device-independent pixel, whatever the
    // screen's DPI setting says), or the system font at that size when it is missing.
    static QFont font(AppFontFace face, double points);

    // The font of menus and standard widgets: the regular face at the desktop's own text
    // size, in points, so it follows the desktop's scaling like every other program.
    static QFont applicationFont();

    // The pixel size used for a point size: rounded, never below 1.
    static int pixelSize(double points);

    // The height of one line of `text` in `font`. The face's own spacing is made for
    // Persian; text without right-to-left script takes the tighter height Latin letters
    // want, so English and German lines do not look double-spaced.
    static double lineHeight(const QFont &font, const QString &text);
};
