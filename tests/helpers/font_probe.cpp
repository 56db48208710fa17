// Starts the way the program does: the faces of the first folder are prepared before the
// toolkit starts, then the second folder (the first when none is given) is registered.
// Prints what the toolkit made of each face, one line each:
//   face NAME AVAILABLE<tab>FAMILY|STYLE|WEIGHT
// and how many files the toolkit loaded itself.
// Usage: font_probe PREPARED_FOLDER [REGISTERED_FOLDER]
#include "app/ui/app_fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const QString prepared = QString::fromLocal8Bit(argv[1]);
    const QString registered = argc > 2 ? QString::fromLocal8Bit(argv[2]) : prepared;
    AppFonts::prepareAhead(prepared);
    QGuiApplication app(argc, argv);
    std::printf("usable\t%d\n", AppFonts::registerFonts(registered));
    const AppFonts::ListAhead list;
    for (AppFontFace face : {AppFontFace::regular, AppFontFace::medium, AppFontFace::semiBold, AppFontFace::bold}) {
        const QFontInfo info(AppFonts::font(face, 15));
        std::printf("face %s %d\t%s|%s|%d\n", qPrintable(AppFonts::faceName(face)), int(AppFonts::isAvailable(face)),
                    qPrintable(info.family()), qPrintable(info.styleName()), info.weight());
    }
    int loaded = 0;
    for (int id = 0; id < 16; ++id)
        loaded += !QFontDatabase::applicationFontFamilies(id).isEmpty();
    std::printf("loaded by the toolkit\t%d\n", loaded);
    return 0;
}
