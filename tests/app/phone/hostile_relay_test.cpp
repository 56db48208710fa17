// A relay that answers as a hostile or broken one would: the phone link's publishing and
// its stream keep what they hold and how long they wait within bounds, and still do their
// work once the relay behaves again.
#include "app/phone/relay_listener.h"
#include "app/phone/relay_publisher.h"
#include "core/phone_pairing.h"
#include "core/phone_wire.h"
#include "tests/support/test_relay.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTest>

namespace {

constexpr int kWait = 5000;
// Far more than any bounded answer leaves behind (system socket buffers included), far
// less than an unbounded one gathers in the same time.
constexpr qint64 kFloodBound = 16 << 20;

using Misbehaviour = TestRelay::Misbehaviour;

class HostileRelayTest : public ::testing::Test {
protected:
    TestRelay relay;
    TestRelay elsewhere; // where a redirect points
    QStringList log;
    QNetworkAccessManager network;
    const PhonePairing pairing = *PhonePairing::generate();
    QElapsedTimer elapsed;
    // Owns the publishing tasks: gone, with any request still under way, before the rest.
    QObject tasks;

    void SetUp() override
    {
        relay.setRedirectTarget(elsewhere.url());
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
                                        [this](const QString &line) { log.append(line); }, &tasks);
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
