// The least a Qt Widgets program does before its first frame: one window of the main
// window's size with one line of text. bench/startup.sh times it beside the program as a
// yardstick for what the machine and the toolkit take by themselves. It reports the same
// two moments as the program: the event loop's first turn with the window shown, and the
// window's first frame painted.
#include "app/start_report.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWindow>

namespace {

// Reports once the window is exposed and its frame painted.
class FirstFrame : public QObject {
public:
    explicit FirstFrame(qint64 from) : from_(from) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && !done_) {
            done_ = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                startReport::print("qt window", "ready", from_);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    qint64 from_;
    bool done_ = false;
};

} // namespace

int main(int argc, char **argv)
{
    const qint64 from = startReport::launchMoment(qgetenv("SORVANEL_REPORT_READY"), startReport::nowNanoseconds());

    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Quenlow"));
    label.setAlignment(Qt::AlignCenter);
    label.resize(980, 820);
    FirstFrame firstFrame(from);
    label.winId();
    label.windowHandle()->installEventFilter(&firstFrame);
    label.show();
    QTimer::singleShot(0, &app, [from] { startReport::print("qt window", "shown", from); });
    return app.exec();
}
