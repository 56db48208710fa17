#include "app/app_delegate.h"
#include "app/ui/app_fonts.h"

#include <QApplication>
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

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sorvanel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quenlow"));
    QApplication::setDesktopFileName(QStringLiteral("sorvanel"));
    // Closing the main window leaves the program running in the status area.
    QApplication::setQuitOnLastWindowClosed(false);
    AppFonts::registerFonts();
    // Menus and standard widgets in the program's face too (the system font where it is missing).
    QApplication::setFont(AppFonts::font(AppFontFace::regular, 10));

    AppDelegate delegate(QApplication::arguments(), AppEnvironment{});
    if (!delegate.applicationDidFinishLaunching())
        return 0;
    if (!readyFrom.isEmpty()) {
        bool ok = false;
        const qint64 launchedAt = readyFrom.toLongLong(&ok);
        QTimer::singleShot(0, &app, [from = ok && launchedAt > 0 ? launchedAt : enteredAt] {
            std::printf("sorvanel ready after %.1f ms\n", double(nowNanoseconds() - from) / 1e6);
            std::fflush(stdout);
        });
    }
    return app.exec();
}
