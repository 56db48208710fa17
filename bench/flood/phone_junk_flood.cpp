// The real program against a relay that floods its stream with junk: its memory and its
// share of one processor core, first idle on a quiet stream, then for the flood's length.
// Goals: memory within 10 MB of the idle figure, a small share of a core.
// Usage: phone_junk_flood PROGRAM [FLOOD_SECONDS] [IDLE_SECONDS]
#include "core/app_settings.h"
#include "core/data_files.h"
#include "core/json_store.h"
#include "core/phone_pairing.h"
#include "tests/support/test_relay.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <unistd.h>

namespace {

struct Sample {
    double residentMB = 0;
    double cpuSeconds = 0;
};

Sample sample(qint64 pid)
{
    Sample s;
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (statm.open(QIODevice::ReadOnly))
        s.residentMB = statm.readAll().split(' ').value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        // Fields after the command name, which may hold spaces: utime and stime are 14 and 15.
        const QByteArray all = stat.readAll();
        const QList<QByteArray> fields = all.mid(all.lastIndexOf(')') + 2).split(' ');
        s.cpuSeconds = (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
    }
    return s;
}

// Watches the program for a while: the largest resident size and the processor time used.
struct Watch {
    double peakMB = 0;
    double cpuSeconds = 0;
    double wallSeconds = 0;
};

Watch watch(qint64 pid, int seconds)
{
    Watch w;
    const Sample first = sample(pid);
    QElapsedTimer timer;
    timer.start();
    Sample last = first;
    while (timer.elapsed() < seconds * 1000) {
        QTest::qWait(100);
        last = sample(pid);
        w.peakMB = std::max(w.peakMB, last.residentMB);
    }
    w.cpuSeconds = last.cpuSeconds - first.cpuSeconds;
    w.wallSeconds = timer.elapsed() / 1000.0;
    return w;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: phone_junk_flood PROGRAM [FLOOD_SECONDS] [IDLE_SECONDS]\n");
        return 2;
    }
    const QString program = args[1];
    const int floodSeconds = args.value(2, QStringLiteral("20")).toInt();
    const int idleSeconds = args.value(3, QStringLiteral("5")).toInt();

    QTemporaryDir home;
    const QString dataDir = home.path() + QStringLiteral("/data/Sorvanel");
    QDir().mkpath(dataDir);
    QDir().mkpath(home.path() + QStringLiteral("/config"));
    const PhonePairing pairing = *PhonePairing::generate();
    {
        QFile f(dataDir + QStringLiteral("/phone-link.json"));
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(R"({"pairing":{"id":")" + pairing.id.toBase64() + R"(","key":")" + pairing.key.toBase64()
                + R"("},"isConfirmed":true})");
    }
    JSONStore store(dataDir);
    AppSettings settings;
    settings.showQuoteBackdrop = false;
    settings.showFloatingTimer = false;
    store.save(settings, dataFile::settings());

    TestRelay relay;
    QProcess sorvanel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("SORVANEL_RELAY_URL"), relay.url().toString());
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    sorvanel.setProcessEnvironment(env);
    sorvanel.setProgram(program);
    sorvanel.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sorvanel.start();
    if (!sorvanel.waitForStarted(10'000)) {
        std::fprintf(stderr, "phone_junk_flood: %s did not start\n", qPrintable(program));
        return 1;
    }
    const qint64 pid = sorvanel.processId();
    if (!QTest::qWaitFor([&] { return relay.openStreams(pairing.statusTopic()) == 1; }, 30'000)) {
        std::fprintf(stderr, "phone_junk_flood: the program never opened its stream\n");
        sorvanel.kill();
        sorvanel.waitForFinished(5000);
        return 1;
    }
    // Settle after the start, then the idle figure on a quiet stream.
    QTest::qWait(2000);
    const Watch idle = watch(pid, idleSeconds);
    const double idleMB = sample(pid).residentMB;

    // From now on every stream the program opens is a flood; the quiet one is dropped.
    relay.misbehaveOnStream(TestRelay::Misbehaviour::junkFlood, -1);
    const qsizetype streamsBefore = relay.requests("GET").size();
    relay.dropStreams();
    const Watch flood = watch(pid, floodSeconds);

    std::printf("idle:  %.1f MB resident, %.2f%% of a core over %.0f s\n", idleMB,
                100.0 * idle.cpuSeconds / idle.wallSeconds, idle.wallSeconds);
    std::printf("flood: %.1f MB resident at most (%+.1f MB over idle; goal: within 10 MB), %.2f%% of a core "
                "over %.0f s (goal: a small share)\n",
                flood.peakMB, flood.peakMB - idleMB, 100.0 * flood.cpuSeconds / flood.wallSeconds, flood.wallSeconds);
    std::printf("flood: %.1f MB of junk taken by the program over %lld stream connections\n",
                relay.floodedBytes() / (1024.0 * 1024.0), static_cast<long long>(relay.requests("GET").size() - streamsBefore));

    sorvanel.terminate();
    if (!sorvanel.waitForFinished(5000)) {
        sorvanel.kill();
        sorvanel.waitForFinished(5000);
    }
    return 0;
}
