#include "app/app_delegate.h"
#include "app/ui/app_fonts.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sorvanel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quenlow"));
    QApplication::setDesktopFileName(QStringLiteral("sorvanel"));
    // Closing the main window leaves the program running in the status area.
    QApplication::setQuitOnLastWindowClosed(false);
    AppFonts::registerFonts();

    AppDelegate delegate(QApplication::arguments(), AppEnvironment{});
    if (!delegate.applicationDidFinishLaunching())
        return 0;
    return app.exec();
}
