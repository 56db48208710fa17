// A relay that answers as a hostile or broken one would: the phone link's publishing and
// its stream keep what they hold and how long they wait within bounds, and still do their
// work once the relay behaves again.
#include "app/phone/relay_listener.h"
#include "app/phone/relay_network.h"
#include "app/phone/relay_publisher.h"
#include "core/phone_pairing.h"
#include "core/phone_wire.h"
#include "tests/support/test_relay.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>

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
    RelayNetwork network;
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
        RelayReply::Limits limits;
        limits.headerTimeout = kHeaderTimeout;
        network.setLimits(limits);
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
        auto *task = new RelayPublisher(network, topicURL(), "sealed", plan, SystemClock::instance(),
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
        auto listener = std::make_unique<RelayListener>(
            network, relay.url(), pairing.statusTopic(), std::nullopt, plan, SystemClock::instance(),
            [this, &opened](const RelayListener::Message &m) {
                const std::optional<QByteArray> plain = PhoneWire::open(m.text, pairing.key, PhoneWire::fromPhone);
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
};

class HostileRelayEndlessAnswer : public HostileRelayTest, public ::testing::WithParamInterface<EndlessAnswer> {};

TEST_P(HostileRelayEndlessAnswer, AtMostAFewKiBAreHeldAndTheNextAttemptGoesOut)
{
    relay.setFloodRate(GetParam().rate);
    relay.misbehaveOnPublish(GetParam().misbehaviour, 2);
    publish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains(QStringLiteral("sent")); }, kWait));
    // A refusal is tried again at once; an endless 200 was a delivery already.
    const qsizetype attempts = GetParam().misbehaviour == Misbehaviour::endlessRefusal ? 3 : 1;
    EXPECT_EQ(relay.requests("POST").size(), attempts);
    EXPECT_LT(elapsed.elapsed(), 3000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.misbehavingAnswers() == 0; }, kWait));
    EXPECT_LT(relay.floodedBytes(), kFloodBound);
    EXPECT_GE(heldWhenLogged, 0);
    EXPECT_LE(heldWhenLogged, RelayPublisher::maxBodyBytes);
}

INSTANTIATE_TEST_SUITE_P(Floods, HostileRelayEndlessAnswer,
                         ::testing::Values(EndlessAnswer{Misbehaviour::endlessRefusal, 0, "RefusalAtFullSpeed"},
                                           EndlessAnswer{Misbehaviour::endlessRefusal, 300 << 20, "RefusalAt300MBs"},
                                           EndlessAnswer{Misbehaviour::endlessBody, 0, "DeliveryAtFullSpeed"},
                                           EndlessAnswer{Misbehaviour::endlessBody, 300 << 20, "DeliveryAt300MBs"}),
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
                         ::testing::Values(Misbehaviour::endlessHeader, Misbehaviour::slowDrip),
                         [](const auto &info) {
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

} // namespace
