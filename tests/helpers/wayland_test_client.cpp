// A small native Wayland application for the compositor tests, on the toolkit's Wayland
// platform. It shows its windows, prints "ready PID" on standard output once the compositor
// has them, and quits when its last window is closed.
//
//   --app-id ID      the application id its windows carry (default org.example.Tester)
//   --title TEXT     the first window's title (further ones get " 2", " 3", ...)
//   --windows N      number of windows shown at start (default 1)
//   --map-later MS   show a further window by itself after MS milliseconds
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

// Counts its paints. The toolkit paints a window again only once the compositor has taken
// the last picture and asks for the next: the second paint says the compositor has mapped
// the window, which the test waits for before it counts the window as open.
class Pane : public QWidget {
public:
    std::function<void()> taken;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (++paints_ == 1)
            update();
        else if (paints_ == 2 && taken)
            taken();
    }

private:
    int paints_ = 0;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "wayland");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption appId(QStringLiteral("app-id"), {}, QStringLiteral("id"),
                                   QStringLiteral("org.example.Tester"));
    const QCommandLineOption title(QStringLiteral("title"), {}, QStringLiteral("text"), QStringLiteral("Tester"));
    const QCommandLineOption windows(QStringLiteral("windows"), {}, QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption later(QStringLiteral("map-later"), {}, QStringLiteral("ms"));
    parser.addOptions({appId, title, windows, later});
    parser.process(app);
    QGuiApplication::setDesktopFileName(parser.value(appId));

    int shown = 0;
    int waiting = 0;
    auto show = [&]() -> Pane * {
        auto *w = new Pane;
        w->setAttribute(Qt::WA_DeleteOnClose);
        ++shown;
        w->setWindowTitle(shown == 1 ? parser.value(title)
                                     : parser.value(title) + QLatin1Char(' ') + QString::number(shown));
        w->resize(320, 200);
        w->show();
        return w;
    };
    const int first = std::max(1, parser.value(windows).toInt());
    waiting = first;
    for (int i = 0; i < first; ++i) {
        // The windows shown at the start are open once the compositor has each.
        show()->taken = [&] {
            if (--waiting > 0)
                return;
            std::printf("ready %d\n", int(getpid()));
            std::fflush(stdout);
            if (parser.isSet(later))
                QTimer::singleShot(parser.value(later).toInt(), &app, [&] { show(); });
        };
    }
    return app.exec();
}
