// A relay that answers as a hostile or broken one would: the phone link's publishing and
// its stream keep what they hold and how long they wait within bounds, and still do their
// work once the relay behaves again.
#include "app/phone/relay_client.h"
#include "app/phone/relay_exchange.h"
#include "app/phone/relay_listener.h"
#include "app/phone/relay_publisher.h"
#include "core/phone_pairing.h"
#include "core/phone_wire.h"
#include "core/system_clock.h"
#include "tests/support/environment_value.h"
#include "tests/support/test_relay.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

constexpr int kWait = 5000;
// Far more than any bounded answer leaves behind (system socket buffers included), far
// less than an unbounded one gathers in the same time.
constexpr qint64 kFloodBound = 16 << 20;
// Shorter than the program's, so a test waits less for it.
constexpr int kHeaderTimeout = 600;

using Misbehaviour = TestRelay::Misbehaviour;

class HostileRelayTest : public ::testing::Test {
protected:
    TestRelay relay;
    TestRelay elsewhere; // where a redirect points
    QStringList log;
    // What the client logged of its failed exchanges.
    QStringList clientLog;
    RelayClient network;
    const PhonePairing pairing = *PhonePairing::generate();
    QElapsedTimer elapsed;
    // Owns the publishing tasks: gone, with any request still under way, before the rest.
    QObject tasks;
    // The last publishing task, and the most of an answer it had held when it last logged
    // (it goes once it is done).
    QPointer<RelayPublisher> lastTask;
    qint64 heldWhenLogged = -1;

    void SetUp() override
    {
        relay.setRedirectTarget(elsewhere.url());
        RelayClient::Limits limits;
        limits.headerTimeout = kHeaderTimeout;
        network.setLimits(limits);
        network.setLog([this](const QString &line) { clientLog.append(line); });
        elapsed.start();
    }

    QUrl topicURL() const
    {
        QUrl url = relay.url();
        url.setPath(QLatin1Char('/') + pairing.commandTopic());
        return url;
    }

    // Publishes one message, retried quickly, logging "sent" on delivery.
    RelayPublisher *publish(int requestTimeout = 15'000)
    {
        RelayPublisher::Plan plan;
        plan.retryWait = 10;
        plan.requestTimeout = requestTimeout;
        plan.deliveredLine = QStringLiteral("sent");
        auto *task = new RelayPublisher(
            network, topicURL(), "sealed", plan, SystemClock::instance(),
            [this](const QString &line) {
                log.append(line);
                if (lastTask)
                    heldWhenLogged = lastTask->peakHeldBytes();
            },
            &tasks);
        lastTask = task;
        task->start();
        return task;
    }

    // A listener on the status topic; it counts the messages that open under the key.
    std::unique_ptr<RelayListener> listen(QList<QByteArray> &opened)
    {
        RelayListener::Plan plan;
        plan.reconnectPause = 20;
        auto listener =
            std::make_unique<RelayListener>(network, relay.url(), pairing.statusTopic(), std::nullopt, plan,
                                            SystemClock::instance(), [this, &opened](const RelayListener::Message &m) {
                                                const std::optional<QByteArray> plain =
                                                    PhoneWire::open(m.text, pairing.key, PhoneWire::fromPhone);
                                                if (plain)
                                                    opened.append(*plain);
                                                return plain.has_value();
                                            });
        listener->start();
        return listener;
    }

    void phoneSays(const QByteArray &message)
    {
        relay.publish(pairing.statusTopic(), *PhoneWire::seal(message, pairing.key, PhoneWire::fromPhone));
    }

    // Publishes one message, then opens a stream that hears one from the phone: both ways
    // of the link work.
    void publishAndHearThePhone()
    {
        publish();
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains(QStringLiteral("sent")); }, kWait));
        EXPECT_EQ(relay.messages(pairing.commandTopic()).size(), 1);
        QList<QByteArray> opened;
        const auto listener = listen(opened);
        ASSERT_TRUE(QTest::qWaitFor([&] { return relay.openStreams(pairing.statusTopic()) == 1; }, kWait));
        phoneSays(R"({"type":"hello"})");
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }, kWait));
    }

    // What the listener may hold at once: a line up to the limit, the network layer's read
    // buffer and one chunk being split.
    static qint64 listenerBound()
    {
        const RelayListener::Plan plan;
        return plan.maxLineBytes + plan.readBufferBytes + 64 * 1024;
    }
};

TEST_F(HostileRelayTest, AnEndlessBodyAfter200IsDeliveredAtTheStatusLineAndLeftUnread)
{
    relay.misbehaveOnPublish(Misbehaviour::endlessBody);
    publish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains(QStringLiteral("sent")); }, kWait));
    EXPECT_LT(elapsed.elapsed(), 3000);
    // The answer is cut off: nothing more goes out once the connection is closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.misbehavingAnswers() == 0; }, kWait));
    EXPECT_LT(relay.floodedBytes(), kFloodBound);
    EXPECT_EQ(relay.requests("POST").size(), 1);
}

TEST_F(HostileRelayTest, ASlowDripEndsAtTheAttemptsTimeLimitAndIsTriedAgain)
{
    relay.setDripInterval(200);
    relay.misbehaveOnPublish(Misbehaviour::slowDrip);
    publish(400);
    // Each dripped byte would restart an idle timer; the attempt's limit holds all the same.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains(QStringLiteral("sent")); }, kWait));
    EXPECT_LT(elapsed.elapsed(), 3000);
    EXPECT_EQ(relay.requests("POST").size(), 2);
    EXPECT_LT(relay.floodedBytes(), 1024);
}

TEST_F(HostileRelayTest, ARedirectedPublishIsNotFollowed)
{
    relay.misbehaveOnPublish(Misbehaviour::redirect);
    publish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains(QStringLiteral("sent")); }, kWait));
    // The 307 counts as a failed attempt; the second goes to the relay itself.
    EXPECT_EQ(relay.requests("POST").size(), 2);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    EXPECT_EQ(relay.messages(pairing.commandTopic()).size(), 1);
}

class HostileRelayEndlessHeaderOnTheStream : public HostileRelayTest,
                                             public ::testing::WithParamInterface<Misbehaviour> {};

struct EndlessAnswer {
    Misbehaviour misbehaviour;
    qint64 rate; // bytes a second, 0: as fast as the program takes them
    const char *name;
    // How each refused attempt ends, as the client logs it; none where the exchange ends at
    // its status line (a delivery, or a refusal the publisher stops reading).
    const char *end = nullptr;
};

constexpr const char *kOverBudget = "(answer too long): The relay's answer is longer than it may be";

class HostileRelayEndlessAnswer : public HostileRelayTest, public ::testing::WithParamInterface<EndlessAnswer> {};

TEST_P(HostileRelayEndlessAnswer, AtMostAFewKiBAreHeldAndTheNextAttemptGoesOut)
{
    relay.setFloodRate(GetParam().rate);
    relay.misbehaveOnPublish(GetParam().misbehaviour, 2);
    publish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains(QStringLiteral("sent")); }, kWait));
    // A refusal is tried again at once; an endless 200 was a delivery already.
    const qsizetype attempts = GetParam().misbehaviour == Misbehaviour::endlessBody ? 1 : 3;
    EXPECT_EQ(relay.requests("POST").size(), attempts);
    EXPECT_LT(elapsed.elapsed(), 3000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.misbehavingAnswers() == 0; }, kWait));
    EXPECT_LT(relay.floodedBytes(), kFloodBound);
    EXPECT_GE(heldWhenLogged, 0);
    EXPECT_LE(heldWhenLogged, RelayPublisher::maxBodyBytes);
    // Framing counts against the answer's budget as body does: a refusal made of framing
    // ends at the budget, never at a time limit.
    const QStringList ends = clientLog.filter(QStringLiteral("relay POST failed"));
    if (!GetParam().end) {
        EXPECT_TRUE(ends.isEmpty()) << ends.join(u'\n').toStdString();
    } else {
        EXPECT_EQ(ends.size(), 2) << ends.join(u'\n').toStdString();
        for (const QString &line : ends)
            EXPECT_TRUE(line.endsWith(QLatin1String(GetParam().end))) << line.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Floods, HostileRelayEndlessAnswer,
    ::testing::Values(EndlessAnswer{Misbehaviour::endlessRefusal, 0, "RefusalAtFullSpeed"},
                      EndlessAnswer{Misbehaviour::endlessRefusal, 300 << 20, "RefusalAt300MBs"},
                      EndlessAnswer{Misbehaviour::endlessBody, 0, "DeliveryAtFullSpeed"},
                      EndlessAnswer{Misbehaviour::endlessBody, 300 << 20, "DeliveryAt300MBs"},
                      // Framing alone, never a byte of body: it counts all the same.
                      EndlessAnswer{Misbehaviour::endlessTrailer, 0, "RefusalWithAnEndlessTrailer", kOverBudget},
                      // libcurl itself refuses data where a chunk's end belongs.
                      EndlessAnswer{Misbehaviour::junkAfterChunk, 0, "RefusalWithJunkAfterChunkData",
                                    "(connection): Failure when receiving data from the peer"},
                      EndlessAnswer{Misbehaviour::chunkExtensions, 0, "RefusalWithChunkExtensions", kOverBudget}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(HostileRelayTest, AnEndlessHeaderOnAPublishEndsTheAttemptAndTheNextGoesOut)
{
    relay.misbehaveOnPublish(Misbehaviour::endlessHeader);
    publish();
    // Cut off by its size long before the attempt's limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains(QStringLiteral("sent")); }, kWait));
    EXPECT_LT(elapsed.elapsed(), 3000);
    EXPECT_EQ(relay.requests("POST").size(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.misbehavingAnswers() == 0; }, kWait));
    EXPECT_LT(relay.floodedBytes(), kFloodBound);
}

TEST_F(HostileRelayTest, ADrippedHeaderOnAPublishEndsAtTheHeadersTimeLimit)
{
    relay.setDripInterval(50);
    relay.misbehaveOnPublish(Misbehaviour::slowDrip);
    publish();
    // Every dripped byte comes well within any idle limit; the header's own limit holds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains(QStringLiteral("sent")); }, kWait));
    EXPECT_GE(elapsed.elapsed(), kHeaderTimeout);
    EXPECT_EQ(relay.requests("POST").size(), 2);
}

TEST_P(HostileRelayEndlessHeaderOnTheStream, IsCutOffAndTheStreamOpensAgain)
{
    relay.setDripInterval(50);
    relay.misbehaveOnStream(GetParam());
    QList<QByteArray> opened;
    const auto listener = listen(opened);
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.openStreams(pairing.statusTopic()) == 1; }, kWait));
    EXPECT_EQ(relay.requests("GET").size(), 2);
    EXPECT_LT(relay.floodedBytes(), kFloodBound);
    phoneSays(R"({"type":"hello"})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }, kWait));
}

INSTANTIATE_TEST_SUITE_P(Headers, HostileRelayEndlessHeaderOnTheStream,
                         ::testing::Values(Misbehaviour::endlessHeader, Misbehaviour::slowDrip), [](const auto &info) {
                             return std::string(info.param == Misbehaviour::endlessHeader ? "AtFullSpeed" : "Dripped");
                         });

TEST_F(HostileRelayTest, AJunkFloodIsCutOffAndTheStreamOpensAgainLater)
{
    relay.misbehaveOnStream(Misbehaviour::junkFlood);
    QList<QByteArray> opened;
    const auto listener = listen(opened);
    // Past the budget of useless lines the stream is dropped and opened again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.openStreams(pairing.statusTopic()) == 1; }, kWait));
    EXPECT_LT(elapsed.elapsed(), 3000);
    EXPECT_EQ(listener->floodDrops(), 1);
    EXPECT_EQ(relay.requests("GET").size(), 2);
    EXPECT_LE(listener->peakBufferedBytes(), listenerBound());
    EXPECT_LT(relay.floodedBytes(), kFloodBound);

    phoneSays(R"({"type":"hello"})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }, kWait));
}

TEST_F(HostileRelayTest, AnEndlessLineIsDroppedWhileItArrives)
{
    relay.misbehaveOnStream(Misbehaviour::endlessLine);
    QList<QByteArray> opened;
    const auto listener = listen(opened);
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.openStreams(pairing.statusTopic()) == 1; }, kWait));
    EXPECT_LT(elapsed.elapsed(), 3000);
    // Never held whole: what was kept at any moment stays within one line's limit.
    EXPECT_LE(listener->peakBufferedBytes(), listenerBound());
    EXPECT_LT(relay.floodedBytes(), kFloodBound);
    EXPECT_EQ(listener->floodDrops(), 1);

    phoneSays(R"({"type":"hello"})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }, kWait));
}

TEST_F(HostileRelayTest, ARedirectedStreamIsNotFollowed)
{
    relay.misbehaveOnStream(Misbehaviour::redirect);
    QList<QByteArray> opened;
    const auto listener = listen(opened);
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.openStreams(pairing.statusTopic()) == 1; }, kWait));
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    EXPECT_EQ(relay.requests("GET").size(), 2);
    phoneSays(R"({"type":"hello"})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }, kWait));
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

// Chunked streams that carry framing instead of messages: each is dropped (or refused) within
// the stream's budget, and the stream opens again at once.
class HostileRelayChunkedStream : public HostileRelayTest, public ::testing::WithParamInterface<Misbehaviour> {};

TEST_P(HostileRelayChunkedStream, IsDroppedWithinTheBudgetAndTheStreamOpensAgain)
{
    relay.misbehaveOnStream(GetParam());
    QList<QByteArray> opened;
    const auto listener = listen(opened);
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.openStreams(pairing.statusTopic()) == 1; }, kWait));
    EXPECT_LT(elapsed.elapsed(), 3000);
    EXPECT_EQ(relay.requests("GET").size(), 2);
    EXPECT_LE(listener->peakBufferedBytes(), listenerBound());
    EXPECT_LT(relay.floodedBytes(), kFloodBound);
    phoneSays(R"({"type":"hello"})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }, kWait));
}

INSTANTIATE_TEST_SUITE_P(Framing, HostileRelayChunkedStream,
                         ::testing::Values(Misbehaviour::endlessTrailer, Misbehaviour::junkAfterChunk,
                                           Misbehaviour::chunkExtensions),
                         [](const auto &info) {
                             switch (info.param) {
                             case Misbehaviour::endlessTrailer: return std::string("EndlessTrailer");
                             case Misbehaviour::junkAfterChunk: return std::string("JunkAfterChunkData");
                             default: return std::string("ChunkExtensions");
                             }
                         });

// The relay is reached directly whatever proxies the environment names: a proxy between the
// program and its relay could hold or read everything the phone link sends. Here every
// proxy variable names a proxy that takes connections and never answers.
TEST_F(HostileRelayTest, TheEnvironmentsProxiesAreNeverUsed)
{
    QTcpServer proxy;
    ASSERT_TRUE(proxy.listen(QHostAddress::LocalHost));
    int proxied = 0;
    QObject::connect(&proxy, &QTcpServer::newConnection, [&] {
        while (proxy.nextPendingConnection())
            ++proxied;
    });
    const QByteArray address = "http://127.0.0.1:" + QByteArray::number(proxy.serverPort());
    std::vector<std::unique_ptr<EnvironmentValue>> environment;
    for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        environment.push_back(std::make_unique<EnvironmentValue>(name, address));
    for (const char *name : {"no_proxy", "NO_PROXY"})
        environment.push_back(std::make_unique<EnvironmentValue>(name, std::nullopt));

    publishAndHearThePhone();
    EXPECT_EQ(proxied, 0);
}

// A proxy or a content network in front of a relay answers 100 or 103 before the real answer.
class HostileRelayInterimAnswer : public HostileRelayTest, public ::testing::WithParamInterface<int> {};

TEST_P(HostileRelayInterimAnswer, IsPassedOverOnAPublishAndOnTheStream)
{
    relay.setInterimStatus(GetParam());
    publishAndHearThePhone();
    EXPECT_EQ(relay.requests("POST").size(), 1);
    EXPECT_EQ(relay.requests("GET").size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Interim, HostileRelayInterimAnswer, ::testing::Values(100, 103),
                         [](const auto &info) { return "Status" + std::to_string(info.param) + "Then200"; });

// An answer's head of exactly `size` bytes, blank line included.
QByteArray head(const QByteArray &statusLine, qsizetype size, bool last)
{
    QByteArray out = statusLine + "\r\n";
    const QByteArray end = last ? QByteArray("Content-Length: 0\r\n\r\n") : QByteArray("\r\n");
    while (out.size() + end.size() < size) {
        const qsizetype room = size - out.size() - end.size();
        // A field line is at least "X-P: \r\n"; the last one takes what is left.
        const qsizetype length = room >= 200 + 7 ? 200 : room;
        out += "X-P: " + QByteArray(std::max<qsizetype>(0, length - 7), 'p') + "\r\n";
    }
    return out + end;
}

// The header's size cap, with a time limit long enough never to end an attempt first:
// interim answers count towards it, and just past it the answer is refused; a trailer has
// a cap of the same size.
TEST_F(HostileRelayTest, TheHeadersSizeCapHoldsWithALongTimeLimit)
{
    const RelayClient::Limits limits; // the program's own: 8 s, 16 KiB
    network.setLimits(limits);
    const qsizetype cap = limits.maxHeaderBytes;
    struct Case {
        const char *name;
        QByteArray answer;
        bool taken;
    };
    const Case cases[] = {
        {"exactly the cap", head("HTTP/1.1 200 OK", cap, true), true},
        {"a byte past the cap", head("HTTP/1.1 200 OK", cap + 1, true), false},
        {"an interim answer and the final one within the cap",
         head("HTTP/1.1 103 Early Hints", cap / 2, false) + head("HTTP/1.1 200 OK", cap / 2, true), true},
        {"an interim answer and the final one past it",
         head("HTTP/1.1 103 Early Hints", cap / 2, false) + head("HTTP/1.1 200 OK", cap / 2 + 1, true), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        relay.setScriptedAnswer(c.answer);
        relay.misbehaveOnPublish(Misbehaviour::scripted);
        RelayRequest request;
        request.url = topicURL();
        request.post = true;
        request.body = "sealed";
        QElapsedTimer timer;
        timer.start();
        RelayExchange *exchange = network.start(request);
        ASSERT_TRUE(QTest::qWaitFor([&] { return exchange->isFinished(); }, kWait));
        EXPECT_LT(timer.elapsed(), 3000);
        EXPECT_EQ(exchange->status(), c.taken ? 200 : 0);
        EXPECT_EQ(exchange->failure(), c.taken ? RelayExchange::Failure::none : RelayExchange::Failure::headerTooLong);
        delete exchange;
    }

    // Trailer fields are header fields too: the same cap holds for them.
    for (const bool past : {false, true}) {
        SCOPED_TRACE(past ? "a trailer past the cap" : "a trailer within it");
        relay.setScriptedAnswer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n"
                                + head("X-T: t", cap + (past ? 100 : -100), false));
        relay.misbehaveOnStream(Misbehaviour::scripted);
        RelayRequest request;
        request.url = QUrl(relay.url().toString() + QLatin1Char('/') + pairing.statusTopic() + QStringLiteral("/json"));
        const std::unique_ptr<RelayExchange> exchange(network.start(request));
        ASSERT_TRUE(QTest::qWaitFor([&] { return exchange->isFinished(); }, kWait));
        EXPECT_EQ(exchange->failure(), past ? RelayExchange::Failure::headerTooLong : RelayExchange::Failure::none);
    }

    // A header that never ends is cut off at the cap, whatever the time limit.
    relay.misbehaveOnPublish(Misbehaviour::endlessHeader);
    RelayRequest request;
    request.url = topicURL();
    request.post = true;
    QElapsedTimer timer;
    timer.start();
    const std::unique_ptr<RelayExchange> exchange(network.start(request));
    ASSERT_TRUE(QTest::qWaitFor([&] { return exchange->isFinished(); }, kWait));
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_EQ(exchange->failure(), RelayExchange::Failure::headerTooLong);
    EXPECT_LE(exchange->wireBytes(), cap + 200);
}

// A single line longer than libcurl holds, in the header or in a trailer, whether it ends or
// not: the answer ends at once as a header too long, whatever libcurl calls it.
TEST_F(HostileRelayTest, ALineLongerThanTheClientTakesIsAHeaderTooLong)
{
    network.setLimits(RelayClient::Limits{}); // the program's own time limit: never the first to end it
    const QByteArray endless(200 * 1024, 'a');
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n";
    struct Case {
        const char *name;
        QByteArray answer;
    };
    const Case cases[] = {
        {"a header field that never ends", "HTTP/1.1 200 OK\r\nX-Long: " + endless},
        {"a long header field that ends", "HTTP/1.1 200 OK\r\nX-Long: " + endless + "\r\n\r\n"},
        {"a status line that never ends", "HTTP/1.1 200 " + endless},
        {"an interim answer's field that never ends", "HTTP/1.1 103 Early Hints\r\nX-Long: " + endless},
        {"a trailer field that never ends", chunked + "X-T: " + endless},
        // Within the trailer's own cap, past what libcurl takes of one line.
        {"a trailer field of 8 KiB", chunked + "X-T: " + QByteArray(8 * 1024, 't') + "\r\n\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        relay.setScriptedAnswer(c.answer);
        relay.misbehaveOnStream(Misbehaviour::scripted);
        RelayRequest request;
        request.url = QUrl(relay.url().toString() + QLatin1Char('/') + pairing.statusTopic() + QStringLiteral("/json"));
        const std::unique_ptr<RelayExchange> exchange(network.start(request));
        ASSERT_TRUE(QTest::qWaitFor([&] { return exchange->isFinished(); }, kWait));
        EXPECT_EQ(exchange->failure(), RelayExchange::Failure::headerTooLong) << exchange->errorText().toStdString();
        relay.dropStreams();
    }
}

// While the reader lets the body wait, libcurl holds back what is left of its last read:
// the framing told never takes in body bytes it has not handed over, and once everything
// is read it is the answer's framing to the byte.
TEST_F(HostileRelayTest, TheFramingToldNeverCountsBodyHeldBack)
{
    // One chunk that nearly fills the read buffer, then ten-byte chunks: a read the buffer
    // cannot take whole stops partway, the rest of it held back.
    constexpr qint64 readBuffer = 1024;
    QByteArray body;
    QByteArray framing; // 1 for each byte of `body` that is framing
    const auto add = [&](const QByteArray &bytes, bool isFraming) {
        body += bytes;
        framing += QByteArray(bytes.size(), isFraming ? 1 : 0);
    };
    const auto chunk = [&](const QByteArray &data) {
        add(QByteArray::number(data.size(), 16) + "\r\n", true);
        add(data, false);
        add("\r\n", true);
    };
    chunk(QByteArray(1000, 'b'));
    for (int i = 0; i < 800; ++i)
        chunk(QByteArray(10, 'c'));
    add("0\r\n\r\n", true);
    const QByteArray head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    relay.setScriptedAnswer(head + body);
    relay.misbehaveOnStream(Misbehaviour::scripted);

    RelayRequest request;
    request.url = QUrl(relay.url().toString() + QLatin1Char('/') + pairing.statusTopic() + QStringLiteral("/json"));
    request.readBufferBytes = readBuffer;
    const std::unique_ptr<RelayExchange> exchange(network.start(request));
    // Read only once the buffer can take no more, so that reads are held back again and
    // again; each time, the framing told is held against what had come off the wire.
    qint64 worstExcess = 0;
    int checks = 0;
    qint64 read = 0;
    while (!exchange->isFinished()) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return exchange->isFinished() || exchange->bytesAvailable() > readBuffer - 10; }, kWait));
        const qint64 truth = framing.left(exchange->wireBytes() - head.size()).count(char(1));
        worstExcess = std::max(worstExcess, exchange->framingBytes() - truth);
        ++checks;
        read += exchange->read(exchange->bytesAvailable()).size();
    }
    EXPECT_EQ(exchange->failure(), RelayExchange::Failure::none) << exchange->errorText().toStdString();
    EXPECT_GT(checks, 1);
    EXPECT_EQ(worstExcess, 0);
    EXPECT_EQ(read, 1000 + 800 * 10);
    EXPECT_EQ(exchange->framingBytes(), framing.count(char(1)));
}

// Each failed exchange says in the log what kind of failure ended it and why, and nothing of
// what it asked or what the relay sent; an abort or an answer that came whole says nothing.
TEST_F(HostileRelayTest, AFailedExchangeLogsItsKindAndReasonAndNothingElse)
{
    QStringList failures;
    network.setLog([&](const QString &line) { failures.append(line); });
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 closedPort = closed.serverPort();
    closed.close();
    const QString secretTopic = pairing.statusTopic();
    const QByteArray secretBody = "sealed secret body";
    struct Case {
        const char *name;
        std::function<void(RelayRequest &)> arrange;
        const char *line; // what the log says before the reason
    };
    const auto stream = [&](RelayRequest &r) {
        r.url = QUrl(relay.url().toString() + QLatin1Char('/') + secretTopic + QStringLiteral("/json"));
    };
    const auto post = [&](RelayRequest &r) {
        r.url = topicURL();
        r.post = true;
        r.body = secretBody;
    };
    const Case cases[] = {
        {"refused", [&](RelayRequest &r) { r.url = QUrl(QStringLiteral("ftp://127.0.0.1/") + secretTopic); },
         "relay GET failed (refused): "},
        {"no connection",
         [&](RelayRequest &r) {
             r.url = QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(closedPort).arg(secretTopic));
         },
         "relay GET failed (connection): "},
        {"header too long",
         [&](RelayRequest &r) {
             relay.misbehaveOnPublish(Misbehaviour::endlessHeader);
             post(r);
         },
         "relay POST failed (header too long): "},
        {"header time limit",
         [&](RelayRequest &r) {
             relay.setDripInterval(50);
             relay.misbehaveOnStream(Misbehaviour::slowDrip);
             stream(r);
         },
         "relay GET failed (header time limit): "},
        {"answer too long",
         [&](RelayRequest &r) {
             relay.misbehaveOnStream(Misbehaviour::endlessBody);
             stream(r);
             r.maxAnswerBytes = 4096;
         },
         "relay GET failed (answer too long): "},
        {"no HTTP",
         [&](RelayRequest &r) {
             relay.setScriptedAnswer("SECRET-ANSWER " + secretBody + "\r\n\r\n");
             relay.misbehaveOnStream(Misbehaviour::scripted);
             stream(r);
         },
         "relay GET failed (malformed): "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        failures.clear();
        RelayRequest request;
        c.arrange(request);
        const std::unique_ptr<RelayExchange> exchange(network.start(request));
        ASSERT_TRUE(QTest::qWaitFor([&] { return exchange->isFinished(); }, kWait));
        ASSERT_NE(exchange->failure(), RelayExchange::Failure::none);
        EXPECT_EQ(failures, QStringList{QLatin1String(c.line) + exchange->errorText()});
        const QString said = failures.join(QLatin1Char('\n'));
        EXPECT_FALSE(said.contains(secretTopic));
        EXPECT_FALSE(said.contains(QString::fromLatin1(secretBody)));
        EXPECT_FALSE(said.contains(QStringLiteral("SECRET")));
        relay.dropStreams();
    }

    failures.clear();
    RelayRequest request;
    post(request);
    std::unique_ptr<RelayExchange> delivered(network.start(request));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered->isFinished(); }, kWait));
    EXPECT_EQ(delivered->status(), 200);
    stream(request);
    request.post = false;
    std::unique_ptr<RelayExchange> aborted(network.start(request));
    ASSERT_TRUE(QTest::qWaitFor([&] { return aborted->status() == 200; }, kWait));
    aborted->abort();
    EXPECT_EQ(failures, QStringList());
}

// A chunk size that is not plain hexadecimal, negative or past 64 bits: whatever reads it,
// the message it frames is never taken, and the stream opens again.
TEST_F(HostileRelayTest, AChunkSizeOfAnotherFormIsNeverTaken)
{
    const QByteArray line =
        relay.store(pairing.statusTopic(), *PhoneWire::seal(R"({"type":"hello"})", pairing.key, PhoneWire::fromPhone));
    const QByteArray size = QByteArray::number(line.size(), 16);
    const QByteArray sizes[] = {"-" + size,         "+" + size,         "0x" + size, "1" + size.rightJustified(16, '0'),
                                "ffffffffffffffff", "8000000000000000", " " + size};
    for (const QByteArray &written : sizes) {
        SCOPED_TRACE(written.toStdString());
        relay.setScriptedAnswer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + written + "\r\n" + line
                                + "\r\n");
        relay.misbehaveOnStream(Misbehaviour::scripted);
        const qsizetype before = relay.requests("GET").size();
        QList<QByteArray> opened;
        RelayListener::Plan plan;
        plan.reconnectPause = 20;
        // After the stored message: only the scripted chunk could bring it.
        RelayListener listener(network, relay.url(), pairing.statusTopic(),
                               relay.messages(pairing.statusTopic()).last().id, plan, SystemClock::instance(),
                               [&](const RelayListener::Message &m) {
                                   opened.append(m.text.toUtf8());
                                   return true;
                               });
        listener.start();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return relay.requests("GET").size() == before + 2 && relay.openStreams(pairing.statusTopic()) == 1; },
            kWait));
        EXPECT_TRUE(opened.isEmpty());
        listener.stop();
        relay.dropStreams();
    }
}

TEST_F(HostileRelayTest, PlainHttpGoesToThisMachineOnly)
{
    for (const char *address : {"http://localhost.example.org:%1/t", "http://127.0.0.2:%1/t", "http://[::2]:%1/t",
                                "ftp://127.0.0.1:%1/t", "file:///etc/hostname"}) {
        SCOPED_TRACE(address);
        RelayRequest request;
        request.url = QUrl(QString::fromLatin1(address).arg(relay.url().port()));
        const std::unique_ptr<RelayExchange> exchange(network.start(request));
        ASSERT_TRUE(QTest::qWaitFor([&] { return exchange->isFinished(); }, kWait));
        EXPECT_EQ(exchange->failure(), RelayExchange::Failure::refused);
    }
    EXPECT_TRUE(relay.requests().isEmpty());
}

} // namespace
