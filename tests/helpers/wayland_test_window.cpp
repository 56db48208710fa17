// A stand-in application for the GNOME Shell tests: shows a window on the platform it is
// given (a native Wayland window on QT_QPA_PLATFORM=wayland, an XWayland one on xcb) and
// follows orders on its standard input, one a line:
//   activate      asks the compositor to bring its window forward
//   window TITLE  shows one more window
//   text          prints "text TEXT": what was typed into its first window so far
//   quit          leaves
// It prints "shown" once its first window is on the screen, and every key typed into a window
// as "typed TEXT".
// Usage: wayland_test_window APP_ID TITLE
#include <QApplication>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <unistd.h>

namespace {

class Window : public QWidget {
public:
    explicit Window(const QString &title)
    {
        setWindowTitle(title);
        resize(480, 320);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        typed += event->text();
        if (!event->text().isEmpty())
            std::printf("typed %s\n", qPrintable(event->text()));
        std::fflush(stdout);
    }

public:
    // What the user typed into the window, as an editor keeps it: gone if the window closes.
    QString typed;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    // On Wayland the app id, on X11 the window class.
    QGuiApplication::setDesktopFileName(args.at(1));
    QCoreApplication::setApplicationName(args.at(1));
    QList<Window *> windows;
    auto *first = new Window(args.at(2));
    windows.append(first);
    first->show();
    QTimer::singleShot(0, first, [] {
        std::printf("shown\n");
        std::fflush(stdout);
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[512];
        if (!std::fgets(line, sizeof line, stdin)) {
            QApplication::quit();
            return;
        }
        const QString order = QString::fromUtf8(line).trimmed();
        if (order == QLatin1String("activate")) {
            windows.first()->activateWindow();
            windows.first()->windowHandle()->requestActivate();
        } else if (order.startsWith(QLatin1String("window "))) {
            auto *w = new Window(order.mid(7));
            windows.append(w);
            w->show();
        } else if (order == QLatin1String("text")) {
            std::printf("text %s\n", qPrintable(windows.first()->typed));
            std::fflush(stdout);
        } else if (order == QLatin1String("quit")) {
            QApplication::quit();
        }
    });
    const int rc = app.exec();
    qDeleteAll(windows);
    return rc;
}
