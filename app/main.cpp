#include "app/app_delegate.h"
#include "app/start_report.h"
#include "app/ui/app_fonts.h"
#include "app/ui/app_style.h"
#include "app/ui/qt_translations.h"
#include "app/ui_probe.h"
#include "app/wayland_notice.h"
#include "platform/backends.h"
#include "platform/linux/display_session.h"
#include "platform/linux/install_layout.h"
#include "platform/linux/session_bus_ahead.h"

#include <QApplication>
#include <QSettings>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>

namespace {

// The first frame is on the screen: how long that took, and where the guard and the fonts
// were found.
void reportReady(qint64 from)
{
    startReport::print("sorvanel", "ready", from);
    std::printf("fonts from %s (%d faces)\n", qPrintable(AppFonts::defaultDirectory()),
                int(AppFonts::isAvailable(AppFontFace::regular)) + int(AppFonts::isAvailable(AppFontFace::medium))
                    + int(AppFonts::isAvailable(AppFontFace::semiBold)) + int(AppFonts::isAvailable(AppFontFace::bold)));
    std::printf("guard at %s\n", qPrintable(platform::InstallLayout::guardProgram()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // For the start-up benchmark: SORVANEL_REPORT_READY holds the launch moment in
    // nanoseconds since the Unix epoch. The program prints how long the start took until the
    // event loop first turns with the main window shown ("shown"), and until the window's
    // first frame is on the screen ("ready"; for a start without a window, the first turn).
    // Without a usable value the time is counted from here.
    const QByteArray readyFrom = qgetenv("SORVANEL_REPORT_READY");
    const qint64 enteredAt = startReport::nowNanoseconds();

    // On a Wayland desktop the program goes through XWayland, so that its windows and the
    // windows it controls are on one server.
    const platform::DisplaySession display = platform::DisplaySession::of(QProcessEnvironment::systemEnvironment());
    if (display.qtPlatform)
        qputenv("QT_QPA_PLATFORM", *display.qtPlatform);
    // Set while this is the only thread: the helpers below and the toolkit connect to the
    // display at the same time.
    if (display.xAuthority)
        qputenv("XAUTHORITY", *display.xAuthority);

    // The toolkit takes the first thread that asks it anything for the main thread. Asked
    // here, before any helper starts, that is this one: had a helper reading the installed
    // applications asked first, events and timers meant for the main thread went astray.
    QThread::currentThread();
    // What the first backends need of the desktop (the installed applications, the
    // workspace's connection, the hot key's keyboard) is read on helper threads while the
    // toolkit starts.
    platform::prepareAhead();
    // So is the system's font list, which the first text needs, with the program's faces.
    AppFonts::prepareAhead();

    QApplication app(argc, argv);
    // The menu bar's first question to the session bus is asked while the bus opens here.
    const platform::SessionBusAhead sessionBus;
    QApplication::setStyle(new AppStyle);
    // The painter hands every fill taller than a few dozen rows to the global thread pool,
    // one task per 64 rows, and waits for them. A session repaints a few small places a
    // second, where waking a thread per core cost more than the painting; one helper keeps
    // that hand-over cheap. Nothing else of the program uses the pool.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QApplication::setApplicationName(QStringLiteral("Sorvanel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quenlow"));
    QApplication::setDesktopFileName(QStringLiteral("sorvanel"));
    // Closing the main window leaves the program running in the status area.
    QApplication::setQuitOnLastWindowClosed(false);
    AppFonts::registerFonts();
    // The toolkit lists the fonts while the services start; the first text waits for the list.
    const AppFonts::ListAhead fontList;
    // Menus and standard widgets in the program's face too (the system font where it is missing).
    QApplication::setFont(AppFonts::applicationFont());
    QtTranslations qtTranslations;

    AppDelegate delegate(QApplication::arguments(), AppEnvironment{});
    const qint64 reportFrom = startReport::launchMoment(readyFrom, enteredAt);
    if (!readyFrom.isEmpty())
        QObject::connect(&delegate, &AppDelegate::firstFrameShown, &app, [reportFrom] { reportReady(reportFrom); });
    if (!delegate.applicationDidFinishLaunching())
        return 0;
    if (!readyFrom.isEmpty())
        QTimer::singleShot(0, &app, [reportFrom] { startReport::print("sorvanel", "shown", reportFrom); });
    UiProbe::startFromEnvironment(&app);
    if (display.wayland) {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Sorvanel"), QStringLiteral("Sorvanel"));
        showWaylandNoticeOnce(settings);
    }
    return app.exec();
}
