// Phone link speed: sealing and opening a 1 KB message (goal: under 20 µs), pushing the
// first 50 thoughts to a relay on this machine (goal: under 100 ms), and the listener's
// memory over 100,000 lines (goal: flat).
#include "app/phone/phone_link.h"

#include "app/phone/relay_client.h"
#include "app/phone/relay_listener.h"
#include "core/phone_wire.h"
#include "tests/support/test_relay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <benchmark/benchmark.h>
#include <limits>
#include <unistd.h>

namespace {

// Times a seal and open round trip, the delivery of fifty thoughts through a relay in the same
// process, and a long stream of lines that the listener has to turn down. The push benchmark first
// plays the phone's part: it takes the keys from the pairing URI, waits for the link's status
// stream, and posts a sealed hello. Relay, link and listener share the main thread's event loop,
// so each wait must keep that loop running.
void BM_SealAndOpen1KB(benchmark::State &state)
{
    const PhonePairing p = *PhonePairing::generate();
    const QByteArray message(1024, 'm');
    for (auto _ : state) {
        const std::optional<QString> sealed = PhoneWire::seal(message, p.key, PhoneWire::toPhone);
        const std::optional<QByteArray> opened = PhoneWire::open(*sealed, p.key, PhoneWire::toPhone);
        benchmark::DoNotOptimize(opened);
    }
}
BENCHMARK(BM_SealAndOpen1KB)->Unit(benchmark::kMicrosecond);

// Rebuilds the phone's side of the pairing from the URI's query items "id" and "k". Both must be
// present and decodable, since their decoded values are dereferenced.
PhonePairing pairingFrom(const QString &uri)
{
    const QUrlQuery q(QUrl(uri).query());
    return PhonePairing(*PhoneWire::data(q.queryItemValue(QStringLiteral("id"))),
                        *PhoneWire::data(q.queryItemValue(QStringLiteral("k"))));
}

void BM_PushFiftyThoughts(benchmark::State &state)
{
    QTemporaryDir dir;
    JSONStore store(dir.path());
    TestRelay relay;
    PhoneLink::Options options;
    options.relay = relay.url();
    PhoneLink link(
        store, [](const QString &) {}, options);
    link.beginPairing();
    const PhonePairing p = pairingFrom(*link.pairingURI());
    (void)QTest::qWaitFor([&] { return relay.openStreams(p.statusTopic()) == 1; }, 5000);
    // Sent only after the wait for the link's stream on this topic, and sealed in the
    // phone-to-computer direction with the key from the URI. The link has to be paired before
    // thoughts are sent.
    relay.publish(p.statusTopic(), *PhoneWire::seal(R"({"type":"hello"})", p.key, PhoneWire::fromPhone));
    (void)QTest::qWaitFor([&] { return link.isPaired(); }, 5000);

    QList<PhoneThought> thoughts;
    for (int i = 0; i < 50; ++i)
        thoughts.append(PhoneThought(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                     QStringLiteral("thought number %1, parked for later").arg(i), 1, 2, false, false));
    for (auto _ : state) {
        // The relay still holds the messages of earlier iterations, so the target is relative:
        // with 50 stored before, the loop ends at 100.
        const qsizetype before = relay.messages(p.commandTopic()).size();
        QElapsedTimer timer;
        timer.start();
        // An event loop that ends with the fiftieth message, without the polling pauses
        // of a test wait.
        QEventLoop loop;
        // Connected before the first send, so that no stored message goes unnoticed.
        const auto done = QObject::connect(&relay, &TestRelay::messageStored, &loop, [&] {
            if (relay.messages(p.commandTopic()).size() == before + 50)
                loop.quit();
        });
        // Ends the wait after ten seconds if messages are missing. The loop is the timer's context
        // object, so a leftover timeout cannot reach a later iteration.
        QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
        for (const PhoneThought &t : thoughts)
            link.sendThought(t);
        loop.exec();
        QObject::disconnect(done);
        // The benchmark uses manual time, in seconds, so this value is the result. Reading the
        // earlier count and checking the final one stay outside it.
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (relay.messages(p.commandTopic()).size() != before + 50)
            state.SkipWithError("not every thought arrived");
    }
}
BENCHMARK(BM_PushFiftyThoughts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The second field of statm is the number of resident pages. For example, 2,560 pages of 4,096
// bytes give 10 MB. An unreadable file or a missing field gives 0.
double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Message lines that open under no key: the path every stranger's post takes.
void BM_ListenerMemoryOver100kLines(benchmark::State &state)
{
    TestRelay relay;
    RelayClient network;
    const PhonePairing p = *PhonePairing::generate();
    int handled = 0;
    int opened = 0;
    // Every line is let through here: what is measured is the cost of each one, not the
    // budget that ends a flood.
    RelayListener::Plan plan;
    plan.rejectedLines = std::numeric_limits<int>::max();
    plan.rejectedBytes = std::numeric_limits<qint64>::max();
    RelayListener listener(network, relay.url(), p.statusTopic(), std::nullopt, plan, SystemClock::instance(),
                           [&](const RelayListener::Message &m) {
                               // Counted before the attempt to open, because the sending loop
                               // paces itself by this number and these lines are not expected to
                               // open.
                               ++handled;
                               const bool opens = PhoneWire::open(m.text, p.key, PhoneWire::fromPhone).has_value();
                               opened += opens;
                               return opens;
                           });
    listener.start();
    (void)QTest::qWaitFor([&] { return relay.openStreams(p.statusTopic()) == 1; }, 5000);

    // A proper envelope, but sealed with the key of a second pairing, so opening it with p's key
    // fails. It is sealed once and reused, which keeps sealing out of the loop.
    const QString envelope =
        *PhoneWire::seal(QByteArray(200, 'j'), PhonePairing::generate()->key, PhoneWire::fromPhone);
    const int total = 100'000;
    // Waiting after each thousand lines keeps a backlog of undelivered text from being counted as
    // the listener's memory.
    const int batch = 1'000;
    for (auto _ : state) {
        double early = 0;
        for (int sent = 0; sent < total; sent += batch) {
            QByteArray chunk;
            for (int i = 0; i < batch; ++i)
                chunk += R"({"event":"message","id":"x)" + QByteArray::number(sent + i) + R"(","message":")"
                         + envelope.toLatin1() + "\"}\n";
            relay.inject(p.statusTopic(), chunk);
            (void)QTest::qWaitFor([&] { return handled == sent + batch; }, 10000);
            // True once, when sent is 9,000 and 10,000 lines have been handled. Start-up growth is
            // over by then, so a later rise points to a cost per line.
            if (sent + batch == 10 * batch)
                early = residentMegabytes();
        }
        state.counters["rss_after_10k_MB"] = early;
        state.counters["rss_after_100k_MB"] = residentMegabytes();
        state.counters["lines"] = handled;
        state.counters["opened"] = opened;
    }
}
// One iteration only: handled is not reset, so a second pass would wait for counts that have
// already gone by.
BENCHMARK(BM_ListenerMemoryOver100kLines)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
