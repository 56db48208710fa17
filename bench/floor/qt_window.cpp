// The least a Qt Widgets program does before its first frame: one window of the main
// window's size with one line of text. bench/startup.sh times it beside the program as a
// yardstick for what the machine and the toolkit take by themselves. It reports the same
// two moments as the program: the event loop's first turn with the window shown, and the
// window's first frame painted.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <ctime>

namespace {

qint64 nowNanoseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void report(const char *moment, qint64 from)
{
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    std::printf("qt window %s after %.1f ms (%.1f ms of processor time)\n", moment, double(nowNanoseconds() - from) / 1e6,
                double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6);
    std::fflush(stdout);
}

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
                report("ready", from_);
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
    const qint64 enteredAt = nowNanoseconds();
    bool ok = false;
    const qint64 launchedAt = qgetenv("SORVANEL_REPORT_READY").toLongLong(&ok);
    const qint64 from = ok && launchedAt > 0 ? launchedAt : enteredAt;

    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Quenlow"));
    label.setAlignment(Qt::AlignCenter);
    label.resize(980, 820);
    FirstFrame firstFrame(from);
    label.winId();
    label.windowHandle()->installEventFilter(&firstFrame);
    label.show();
    QTimer::singleShot(0, &app, [from] { report("shown", from); });
    return app.exec();
}
