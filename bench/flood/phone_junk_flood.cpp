// The real program against a hostile relay: its memory and its share of one processor core
// while the relay misbehaves, and whether its commands and thoughts go out once the relay
// behaves again.
//   junk           the stream floods with junk lines (first idle on a quiet stream);
//   publish-body   every publish is answered 500 with an endless body, at full speed;
//   publish-300    the same at a steady 300 MB/s;
//   publish-header every publish is answered with a header that never ends, at full speed;
//   stream-header  every stream is answered with a header that never ends, at full speed;
//   publish-trailer, stream-trailer          a chunked answer (500 to a publish, 200 to
//                  a stream) whose trailer never ends;
//   publish-chunk-junk, stream-chunk-junk    chunks with junk after their data;
//   publish-extensions, stream-extensions    one-byte chunks with a kilobyte of extensions.
// Goals: memory within 10 MB of the idle figure for the junk flood and under 100 MB for the
// others, a few percent of a core; the lock command and a thought go out afterwards.
// Usage: phone_junk_flood PROGRAM [FLOOD_SECONDS] [IDLE_SECONDS] [MODE]
#include "core/active_session.h"
#include "core/app_settings.h"
#include "core/data_files.h"
#include "core/json_store.h"
#include "core/phone_pairing.h"
#include "core/phone_wire.h"
#include "core/segment.h"
#include "core/system_clock.h"
#include "core/thought.h"
#include "tests/support/test_relay.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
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
        s.residentMB =
            statm.readAll().split(' ').value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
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

// The types of the commands and thoughts the relay took for the phone, in order.
QStringList sentToPhone(const TestRelay &relay, const PhonePairing &pairing)
{
    QStringList types;
    for (const TestRelay::Message &m : relay.messages(pairing.commandTopic()))
        if (const auto plain = PhoneWire::open(m.text, pairing.key, PhoneWire::toPhone))
            types.append(QJsonDocument::fromJson(*plain).object().value(QLatin1String("type")).toString());
    return types;
}

void print(const char *what, const Watch &w)
{
    std::printf("%s: %.1f MB resident at most (goal: under 100 MB), %.2f%% of a core over %.0f s (goal: a few "
                "percent)\n",
                what, w.peakMB, 100.0 * w.cpuSeconds / w.wallSeconds, w.wallSeconds);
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
    const QString mode = args.value(4, QStringLiteral("junk"));
    // The chunked floods, by the name after "publish-" or "stream-".
    const QHash<QString, TestRelay::Misbehaviour> chunked{
        {QStringLiteral("trailer"), TestRelay::Misbehaviour::endlessTrailer},
        {QStringLiteral("chunk-junk"), TestRelay::Misbehaviour::junkAfterChunk},
        {QStringLiteral("extensions"), TestRelay::Misbehaviour::chunkExtensions}};
    QStringList modes{QStringLiteral("junk"), QStringLiteral("publish-body"), QStringLiteral("publish-300"),
                      QStringLiteral("publish-header"), QStringLiteral("stream-header")};
    for (const QString &kind : chunked.keys())
        modes << QStringLiteral("publish-") + kind << QStringLiteral("stream-") + kind;
    if (!modes.contains(mode)) {
        std::fprintf(stderr, "phone_junk_flood: the mode is one of %s\n", qPrintable(modes.join(QLatin1Char(' '))));
        return 2;
    }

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
    settings.lockPhoneToo = true;
    store.save(settings, dataFile::settings());
    const Instant started = SystemClock::instance().now();
    if (mode != QLatin1String("junk")) {
        // A session under way locks the phone at the start; its thoughts go out at a hello.
        store.save(ActiveSession(QStringLiteral("Writing"), SessionMode::pomodoro, QString(), started,
                                 {Segment{SegmentKind::work, 120}}, {}, {}),
                   dataFile::activeSession());
        QList<Thought> thoughts;
        for (int i = 0; i < 10; ++i)
            thoughts.append(Thought(QStringLiteral("thought %1").arg(i), started - 60 * (i + 1)));
        store.save(thoughts, dataFile::thoughts());
    }

    TestRelay relay;
    if (mode == QLatin1String("publish-300"))
        relay.setFloodRate(300 << 20);
    const QString kind = mode.section(QLatin1Char('-'), 1);
    if (chunked.contains(kind) && mode.startsWith(QLatin1String("publish-")))
        relay.misbehaveOnPublish(chunked.value(kind), -1);
    else if (chunked.contains(kind))
        relay.misbehaveOnStream(chunked.value(kind), -1);
    else if (mode.startsWith(QLatin1String("publish-")))
        relay.misbehaveOnPublish(mode == QLatin1String("publish-header") ? TestRelay::Misbehaviour::endlessHeader
                                                                         : TestRelay::Misbehaviour::endlessRefusal,
                                 -1);
    else if (mode == QLatin1String("stream-header"))
        relay.misbehaveOnStream(TestRelay::Misbehaviour::endlessHeader, -1);
    const auto phoneSays = [&](const QByteArray &message) {
        relay.publish(pairing.statusTopic(), *PhoneWire::seal(message, pairing.key, PhoneWire::fromPhone));
    };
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
    if (mode != QLatin1String("junk")) {
        const bool onPublish = mode.startsWith(QLatin1String("publish-"));
        if (onPublish && !QTest::qWaitFor([&] { return relay.openStreams(pairing.statusTopic()) == 1; }, 30'000)) {
            std::fprintf(stderr, "phone_junk_flood: the program never opened its stream\n");
            sorvanel.kill();
            return 1;
        }
        // The thoughts go out at a hello late enough that their last tries outlast the flood.
        const int helloAt = std::max(0, floodSeconds - 25);
        Watch early{}, late{};
        if (onPublish) {
            early = watch(pid, helloAt);
            phoneSays(R"({"type":"hello"})");
            late = watch(pid, floodSeconds - helloAt);
        } else {
            late = watch(pid, floodSeconds);
        }
        Watch flood = late;
        flood.peakMB = std::max(early.peakMB, late.peakMB);
        flood.cpuSeconds += early.cpuSeconds;
        flood.wallSeconds += early.wallSeconds;
        print(qPrintable(mode), flood);
        std::printf("%s: %.1f MB taken by the program over %lld POSTs and %lld GETs; lock command %s during it\n",
                    qPrintable(mode), relay.floodedBytes() / (1024.0 * 1024.0),
                    static_cast<long long>(relay.requests("POST").size()),
                    static_cast<long long>(relay.requests("GET").size()),
                    sentToPhone(relay, pairing).contains(QStringLiteral("start")) ? "sent" : "not sent");

        // The relay behaves again.
        relay.misbehaveOnPublish(TestRelay::Misbehaviour::endlessBody, 0);
        relay.misbehaveOnStream(TestRelay::Misbehaviour::endlessBody, 0);
        QElapsedTimer after;
        after.start();
        if (!onPublish) {
            if (!QTest::qWaitFor([&] { return relay.openStreams(pairing.statusTopic()) == 1; }, 30'000))
                std::printf("%s: the stream did not open again\n", qPrintable(mode));
            phoneSays(R"({"type":"hello"})");
        }
        const bool out = QTest::qWaitFor(
            [&] {
                const QStringList sent = sentToPhone(relay, pairing);
                return sent.contains(QStringLiteral("start")) && sent.contains(QStringLiteral("thought"));
            },
            40'000);
        std::printf("%s: afterwards the lock command and a thought went out: %s (%.1f s after the relay behaved)\n",
                    qPrintable(mode), out ? "yes" : "NO", after.elapsed() / 1000.0);
        sorvanel.terminate();
        if (!sorvanel.waitForFinished(5000)) {
            sorvanel.kill();
            sorvanel.waitForFinished(5000);
        }
        return out ? 0 : 1;
    }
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
                relay.floodedBytes() / (1024.0 * 1024.0),
                static_cast<long long>(relay.requests("GET").size() - streamsBefore));

    sorvanel.terminate();
    if (!sorvanel.waitForFinished(5000)) {
        sorvanel.kill();
        sorvanel.waitForFinished(5000);
    }
    return 0;
}
