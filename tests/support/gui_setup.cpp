/*
 * Chooses a font folder, registers its fonts, then installs the layout and palette; the folder is
 * remembered for fontDirectory.
 */
#include "tests/support/gui_setup.h"

#include "app/ui/app_fonts.h"
#include "app/ui/app_layout.h"
#include "app/ui/theme.h"
#include "tests/fakes/fake_motion_setting.h"

#include <QDir>

namespace testsupport {

namespace {
QString &usedFontDir()
{
    static QString dir;
    return dir;
}
} // namespace

void prepareGui(const QString &fallbackFontDir)
{
    QString dir = AppFonts::defaultDirectory();
    // A folder that does not exist lists as empty, so it falls back too.
    if (QDir(dir).entryList({QStringLiteral("*.ttf")}, QDir::Files).isEmpty())
        dir = fallbackFontDir;
    usedFontDir() = QDir(dir).absolutePath();
    AppFonts::registerFonts(usedFontDir());
    AppLayout::install();
    Theme::installApplicationPalette();
}

QString fontDirectory()
{
    return usedFontDir();
}

} // namespace testsupport
