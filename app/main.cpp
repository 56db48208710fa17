#include "app/app_data.h"
#include "app/app_delegate.h"
#include "app/start_report.h"
#include "app/ui/app_fonts.h"
#include "app/ui/app_style.h"
#include "app/ui/qt_translations.h"
#include "app/ui_probe.h"
#include "app/wayland_notice.h"
#include "core/command_line.h"
#include "platform/backends.h"
#include "platform/linux/display_session.h"
#include "platform/linux/install_layout.h"
#include "platform/linux/session_bus_ahead.h"
#include "platform/x11/x11_startup.h"

#include <QApplication>
#include <QSettings>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The first frame is on the screen: how long that took, and where the guard and the fonts
// were found.
void reportReady(qint64 from)
{
    startReport::print("sorvanel", "ready", from);
    std::printf("fonts from %s (%d faces)\n", qPrintable(AppFonts::defaultDirectory()),
                int(AppFonts::isAvailable(AppFontFace::regular)) + int(AppFonts::isAvailable(AppFontFace::medium))
                    + int(AppFonts::isAvailable(AppFontFace::semiBold))
                    + int(AppFonts::isAvailable(AppFontFace::bold)));
    std::printf("guard at %s\n", qPrintable(platform::InstallLayout::guardProgram()));
    std::fflush(stdout);
}

// The toolkit ends the process when it cannot start, with an abort and a message of many
// lines meant for a developer. While it starts, its messages are held back: a fatal one ends
// the program with exit code 1 and one line for the user where the display is missing or
// cannot be opened, else with the toolkit's own words (a missing platform plugin or library
// on a display that works). After a good start the held ones go out as they would have.
class ToolkitStart {
public:
    ToolkitStart(const QByteArray &programName, bool onWayland)
    {
        state().programName = programName;
        state().onWayland = onWayland;
        state().previous = qInstallMessageHandler(&ToolkitStart::hold);
    }
    ~ToolkitStart()
    {
        State &s = state();
        qInstallMessageHandler(s.previous);
        for (const Held &m : std::exchange(s.held, {}))
            s.previous(m.type, QMessageLogContext(nullptr, 0, nullptr, m.category.constData()), m.text);
    }
    ToolkitStart(const ToolkitStart &) = delete;
    ToolkitStart &operator=(const ToolkitStart &) = delete;

private:
    struct Held {
        QtMsgType type;
        QByteArray category;
        QString text;
    };
    struct State {
        QByteArray programName;
        bool onWayland = false;
        QtMessageHandler previous = nullptr;
        QList<Held> held;
    };
    static State &state()
    {
        static State s;
        return s;
    }
    static void hold(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        State &s = state();
        if (type != QtFatalMsg) {
            s.held.append({type, QByteArray(context.category), text});
            return;
        }
        const QByteArray display = qgetenv("DISPLAY");
        // On Qt's Wayland platform the toolkit's own words name what failed.
        const bool onX = !s.onWayland;
        if (onX && display.isEmpty()) {
            std::fprintf(stderr, "%s: no display to show the window on: DISPLAY is not set\n",
                         s.programName.constData());
        } else if (onX && !platform::displayOpens(display)) {
            std::fprintf(stderr, "%s: cannot open the display %s\n", s.programName.constData(), display.constData());
        } else {
            // The display works: the cause is the toolkit's to name, often in a warning
            // just before its last word.
            for (const Held &m : s.held)
                if (m.type != QtDebugMsg && m.type != QtInfoMsg)
                    std::fprintf(stderr, "%s: %s\n", s.programName.constData(), qPrintable(m.text));
            std::fprintf(stderr, "%s: %s\n", s.programName.constData(), qPrintable(text));
        }
        std::fflush(stderr);
        // Helpers are still reading ahead: nothing is torn down under them.
        std::_Exit(1);
    }
};

} // namespace

int main(int argc, char **argv)
{
    // For the start-up benchmark: SORVANEL_REPORT_READY holds the launch moment in
    // nanoseconds since the Unix epoch. The program prints how long the start took until the
    // event loop first turns with the main window shown ("shown"), and until the window's
    // first frame is on the screen ("ready"; for a start without a window, the first turn).
    // Without a usable value the time is counted from here.
    const QByteArray readyFrom = qgetenv("SORVANEL_REPORT_READY");

    // Help, the version and a mistake on the command line are answered before anything starts.
    const QByteArray programName = argc > 0 ? QByteArray(argv[0]).split('/').last() : QByteArrayLiteral("sorvanel");
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const programArguments::Reading reading = programArguments::read(arguments);
    switch (reading.action) {
    case programArguments::Reading::Action::run: break;
    case programArguments::Reading::Action::help:
        std::fputs(qPrintable(programArguments::usage(QString::fromLocal8Bit(programName))), stdout);
        return 0;
    case programArguments::Reading::Action::version: std::printf("Quenlow %s\n", SORVANEL_VERSION); return 0;
    case programArguments::Reading::Action::mistake:
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", programName.constData(), qPrintable(reading.mistake),
                     programName.constData());
        return 2;
    }
    const qint64 enteredAt = startReport::nowNanoseconds();

    // On a Wayland desktop the program goes through XWayland, so that its windows and the
    // windows it controls are on one server; without an X display, through Qt's Wayland.
    // The platform is asked for on the toolkit's command line, which outranks
    // QT_QPA_PLATFORM: the environment stays the user's for the programs started from here.
    const platform::DisplaySession display = platform::DisplaySession::of(QProcessEnvironment::systemEnvironment());
    std::vector<char *> toolkitArguments(argv, argv + argc);
    QByteArray platformArgument = QByteArrayLiteral("-platform");
    QByteArray platformName = display.qtPlatform.value_or(QByteArray());
    if (display.qtPlatform)
        toolkitArguments.insert(toolkitArguments.begin() + std::min(argc, 1),
                                {platformArgument.data(), platformName.data()});
    int toolkitArgumentCount = int(toolkitArguments.size());
    toolkitArguments.push_back(nullptr);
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

    std::optional<ToolkitStart> toolkitStart(std::in_place, programName, platformName == "wayland");
    QApplication app(toolkitArgumentCount, toolkitArguments.data());
    toolkitStart.reset();
    // The menu bar's first question to the session bus is asked while the bus opens here.
    const platform::SessionBusAhead sessionBus;
    QApplication::setStyle(new AppStyle);
    // The painter hands every fill taller than a few dozen rows to the global thread pool,
    // one task per 64 rows, and waits for them. A session repaints a few small places a
    // second, where waking a thread per core cost more than the painting; one helper keeps
    // that hand-over cheap. The statistics page sums a long history there too, one sum at a
    // time, which is all it asks of the pool.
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
    if (display.wayland) {
        // Where the program's windows are, and whose wish for them was set aside.
        QString line = QStringLiteral("Wayland session: the program's windows use Qt's %1 platform")
                           .arg(QGuiApplication::platformName());
        if (display.overriddenPlatform)
            line += QStringLiteral(", overriding QT_QPA_PLATFORM=%1")
                        .arg(QString::fromLocal8Bit(*display.overriddenPlatform));
        delegate.data()->log(line);
    }
    if (!readyFrom.isEmpty())
        QTimer::singleShot(0, &app, [reportFrom] { startReport::print("sorvanel", "shown", reportFrom); });
    UiProbe::startFromEnvironment(&app);
    if (display.wayland) {
        // What the session's workspace cannot reach is told once, and again when that changes
        // (the Shell extension turned off, or an answer that shows it is an older one).
        platform::Workspace *workspace = delegate.workspace();
        const bool compositorReached = delegate.reachesCompositor();
        const auto tell = [workspace, compositorReached] {
            using Reach = platform::Workspace::Reach;
            const Reach reach = !workspace ? Reach::none : compositorReached ? workspace->reach() : Reach::x11Only;
            QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Sorvanel"),
                               QStringLiteral("Sorvanel"));
            showReachNoticeOnce(settings, reach);
        };
        tell();
        if (workspace)
            QObject::connect(workspace, &platform::Workspace::reachChanged, &app, tell);
    }
    return app.exec();
}
