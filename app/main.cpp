#include "app/app_delegate.h"
#include "app/ui/app_fonts.h"
#include "app/ui/qt_translations.h"
#include "app/ui_probe.h"
#include "app/wayland_notice.h"
#include "platform/display_session.h"
#include "platform/install_layout.h"

#include <QApplication>
#include <QSettings>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {

qint64 nowNanoseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

} // namespace

int main(int argc, char **argv)
{
    // For the start-up benchmark: SORVANEL_REPORT_READY holds the launch moment in
    // nanoseconds since the Unix epoch; the first turn of the event loop prints how long
    // the start took. Without a usable value the time is counted from here.
    const QByteArray readyFrom = qgetenv("SORVANEL_REPORT_READY");
    const qint64 enteredAt = nowNanoseconds();

    // On a Wayland desktop the program goes through XWayland, so that its windows and the
    // windows it controls are on one server.
    const platform::DisplaySession display = platform::DisplaySession::of(QProcessEnvironment::systemEnvironment());
    if (display.qtPlatform)
        qputenv("QT_QPA_PLATFORM", *display.qtPlatform);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sorvanel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quenlow"));
    QApplication::setDesktopFileName(QStringLiteral("sorvanel"));
    // Closing the main window leaves the program running in the status area.
    QApplication::setQuitOnLastWindowClosed(false);
    AppFonts::registerFonts();
    // Menus and standard widgets in the program's face too (the system font where it is missing).
    QApplication::setFont(AppFonts::applicationFont());
    QtTranslations qtTranslations;

    AppDelegate delegate(QApplication::arguments(), AppEnvironment{});
    if (!delegate.applicationDidFinishLaunching())
        return 0;
    UiProbe::startFromEnvironment(&app);
    if (display.wayland) {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Sorvanel"), QStringLiteral("Sorvanel"));
        showWaylandNoticeOnce(settings);
    }
    if (!readyFrom.isEmpty()) {
        bool ok = false;
        const qint64 launchedAt = readyFrom.toLongLong(&ok);
        QTimer::singleShot(0, &app, [from = ok && launchedAt > 0 ? launchedAt : enteredAt] {
            std::printf("sorvanel ready after %.1f ms\n", double(nowNanoseconds() - from) / 1e6);
            std::printf("fonts from %s (%d faces)\n", qPrintable(AppFonts::defaultDirectory()),
                        int(AppFonts::isAvailable(AppFontFace::regular)) + int(AppFonts::isAvailable(AppFontFace::medium))
                            + int(AppFonts::isAvailable(AppFontFace::semiBold)) + int(AppFonts::isAvailable(AppFontFace::bold)));
            std::printf("guard at %s\n", qPrintable(platform::InstallLayout::guardProgram()));
            std::fflush(stdout);
        });
    }
    return app.exec();
}
