// What the link hears on its stream from the relay: resuming after a drop, the cursor, lines it
// passes over, and a stream that keeps failing.
#include "core/phone_wire.h"
#include "tests/app/phone/phone_link_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace phonelinktest {

TEST_F(PhoneLinkTest, ADroppedStreamResumesFromTheCursorWithNothingTwice)
{
    auto link = make();
    const PhonePairing p = pair(*link);
    const auto thought = [](const char *text) {
        return QByteArray(R"({"type":"thought","id":"6F2B3C4D-0000-4000-8000-00000000ABCD","text":")") + text
               + R"(","createdAt":1700000000,"updatedAt":1700000001})";
    };
    phoneSays(p, thought("a"));
    const QString b = phoneSays(p, thought("b"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fromPhone.size() == 2; }, kWait));
    const int connections = int(relay.requests("GET").size());

    relay.dropStreams();
    phoneSays(p, thought("c")); // published while nobody listens
    ASSERT_TRUE(QTest::qWaitFor([&] { return fromPhone.size() == 3; }, kWait));
    EXPECT_EQ(relay.requests("GET").size(), connections + 1);
    EXPECT_EQ(lastSince(), "since=" + b.toLatin1());
    QCoreApplication::processEvents();
    EXPECT_EQ(fromPhone.size(), 3);
    EXPECT_EQ(fromPhone[2].text, QStringLiteral("c"));
    EXPECT_EQ(fromPhone[2].id, QStringLiteral("6f2b3c4d-0000-4000-8000-00000000abcd"));
}

// The relay chooses the ids: any of 1 to 128 characters without control characters is the
// cursor, whatever it holds, and goes percent-encoded into the next reconnection and into
// the link file, from which a relaunch resumes; a longer one, or one with a control
// character, is passed over.
TEST_F(PhoneLinkTest, AMessageIdIsTheCursorUnlessTooLongOrWithAControlCharacter)
{
    auto link = make();
    const PhonePairing p = pair(*link);
    QString cursor = savedFile().value("lastMessageID").toString();
    ASSERT_FALSE(cursor.isEmpty());
    const struct {
        QString id;
        bool isCursor;
    } cases[] = {
        {QStringLiteral("a+b&c=d/e f%g#h?i"), true},
        {QString(60'000, QLatin1Char('a')), false},
        {QString(129, QLatin1Char('a')), false},
        {QStringLiteral("a\tb"), false},
        {QStringLiteral("a\u007fb"), false},
        {QStringLiteral("a\u0085b"), false},
        {QString(), false},
        {QString(128, QLatin1Char('b')), true},
        {QStringLiteral("\U0001F600").repeated(128), true},
        {QStringLiteral("\u00e9t\u00e9 ../x%2F"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id.left(20).toStdString());
        const qsizetype before = fromPhone.size();
        const QByteArray thought = R"({"type":"thought","id":"6F2B3C4D-0000-4000-8000-00000000ABCD","text":"x",)"
                                   R"("createdAt":1700000000,"updatedAt":1700000001})";
        const QJsonObject line{{"id", c.id},
                               {"time", 1700000000},
                               {"event", "message"},
                               {"topic", p.statusTopic()},
                               {"message", *PhoneWire::seal(thought, p.key, PhoneWire::fromPhone)}};
        relay.inject(p.statusTopic(), QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        // The message itself is taken either way.
        ASSERT_TRUE(QTest::qWaitFor([&] { return fromPhone.size() == before + 1; }, kWait));
        if (c.isCursor)
            cursor = c.id;
        EXPECT_EQ(savedFile().value("lastMessageID").toString(), cursor);

        // The next stream resumes from it, percent-encoded as a query value.
        const qsizetype gets = relay.requests("GET").size();
        relay.dropStreams();
        ASSERT_TRUE(QTest::qWaitFor([&] { return relay.requests("GET").size() > gets; }, kWait));
        EXPECT_EQ(lastSince(), "since=" + QUrl::toPercentEncoding(cursor));
    }

    // A relaunch reads the cursor back from the link file.
    link.reset();
    const qsizetype gets = relay.requests("GET").size();
    link = make();
    link->resumeListening();
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.requests("GET").size() > gets; }, kWait));
    EXPECT_EQ(lastSince(), "since=" + QUrl::toPercentEncoding(cursor));
}

// A relay that refuses the stream for its cursor would refuse it at every reconnection:
// the link starts over from the latest. A busy or failing relay keeps the cursor.
TEST_F(PhoneLinkTest, AStreamRefusedForItsCursorStartsFromTheLatest)
{
    const PhonePairing p(QByteArray(16, 7), QByteArray(32, 9));
    struct Case {
        int status;
        QByteArray since;
    };
    const Case cases[] = {{400, "since=latest"}, {431, "since=latest"}, {414, "since=latest"},
                          {429, "since=gone1"},  {503, "since=gone1"},  {500, "since=gone1"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        writeFile(R"({"pairing":{"id":")" + p.id.toBase64() + R"(","key":")" + p.key.toBase64()
                  + R"("},"isConfirmed":true,"lastMessageID":"gone1"})");
        const qsizetype gets = relay.requests("GET").size();
        relay.failNextStreams(1, c.status);
        auto link = make();
        link->resumeListening();
        ASSERT_TRUE(QTest::qWaitFor([&] { return relay.requests("GET").size() >= gets + 2; }, kWait));
        EXPECT_EQ(relay.requests("GET")[gets].query, "since=gone1");
        EXPECT_EQ(relay.requests("GET")[gets + 1].query, c.since);
    }
}

TEST_F(PhoneLinkTest, AStreamThatDropsBeforeTheHelloStillHearsIt)
{
    auto link = make();
    link->beginPairing();
    const PhonePairing p = pairingFrom(*link->pairingURI());
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.openStreams(p.statusTopic()) == 1; }, kWait));
    relay.failNextStreams(1);
    relay.dropStreams();
    phoneSays(p, R"({"type":"hello"})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->isPaired(); }, kWait));
    // Asked from the first connection on, not for "latest", which would skip the hello.
    const qint64 firstConnection = qint64(std::floor(instant::toUnixSeconds(clock.now()))) - 60;
    EXPECT_EQ(lastSince(), "since=" + QByteArray::number(firstConnection));
}

TEST_F(PhoneLinkTest, JunkLinesAreSkippedAndForeignEnvelopesIgnoredQuietly)
{
    PhoneLink::Timing timing = fastTiming();
    timing.repeatedLogWindow = 60'000;
    auto link = make(timing);
    const PhonePairing p = pair(*link);
    const QString cursor = savedFile().value("lastMessageID").toString();
    log.clear();

    const QByteArray junk[] = {
        "not json\n",
        "\n",
        R"({"event":"keepalive","id":"k1","message":"x"})"
        "\n",
        R"({"event":"message","id":7,"message":"x"})"
        "\n",
        R"({"event":"message","id":"j1"})"
        "\n",
        "[1,2]\n",
    };
    for (const QByteArray &line : junk)
        relay.inject(p.statusTopic(), line);
    relay.sendKeepalive(p.statusTopic());
    // Sealed for the desktop's own direction: the phone never sends that.
    relay.publish(p.statusTopic(), *PhoneWire::seal(R"({"type":"hello"})", p.key, PhoneWire::toPhone));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.isEmpty(); }, kWait));
    EXPECT_EQ(log, QStringList{"ignored a phone message"});
    // The junk lines before it moved nothing, and the ignored message wrote no file.
    EXPECT_EQ(savedFile().value("lastMessageID").toString(), cursor);

    // Another key, damaged text, no status: still that one line.
    relay.publish(p.statusTopic(),
                  *PhoneWire::seal(R"({"type":"hello"})", PhonePairing::generate()->key, PhoneWire::fromPhone));
    relay.publish(p.statusTopic(), QStringLiteral("garbage"));
    phoneSays(p, R"({"type":"bye"})");
    const QString good = phoneSays(p, R"({"type":"thought","id":"x","text":"t","createdAt":1,"updatedAt":2})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fromPhone.size() == 1; }, kWait));
    EXPECT_EQ(log, QStringList{"ignored a phone message"});
    EXPECT_EQ(link->pairingState(), PhoneLink::PairingState::paired);
    // The next good message writes the cursor.
    EXPECT_EQ(savedFile().value("lastMessageID").toString(), good);
}

TEST_F(PhoneLinkTest, IgnoredMessagesAreCountedPerWindow)
{
    PhoneLink::Timing timing = fastTiming();
    timing.repeatedLogWindow = 30;
    auto link = make(timing);
    const PhonePairing p = pair(*link);
    log.clear();
    for (int i = 0; i < 4; ++i)
        relay.publish(p.statusTopic(), QStringLiteral("garbage"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() == 2; }, kWait));
    EXPECT_EQ(log, (QStringList{"ignored a phone message", "ignored 3 more phone messages"}));
    // The window's end writes the cursor the ignored messages moved.
    EXPECT_EQ(savedFile().value("lastMessageID").toString(), relay.messages(p.statusTopic()).last().id);
}

TEST_F(PhoneLinkTest, AnOverLongLineIsDroppedAndTheStreamGoesOn)
{
    auto link = make();
    const PhonePairing p = pair(*link);
    const qsizetype connections = relay.requests("GET").size();
    relay.inject(p.statusTopic(), QByteArray(3 * PhoneLink::maxLineBytes, 'x') + '\n');
    phoneSays(p, R"({"type":"thought","id":"x","text":"after","createdAt":1,"updatedAt":2})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fromPhone.size() == 1; }, kWait));
    EXPECT_EQ(relay.requests("GET").size(), connections);
}

TEST_F(PhoneLinkTest, ErrorAnswersToTheStreamAreRetried)
{
    auto link = make();
    relay.failNextStreams(2, 502);
    link->beginPairing();
    const PhonePairing p = pairingFrom(*link->pairingURI());
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.openStreams(p.statusTopic()) == 1; }, kWait));
    EXPECT_EQ(relay.requests("GET").size(), 3);
    EXPECT_EQ(log, QStringList{"phone pairing started"});
}

// A stream the relay keeps breaking says why in the log, once a window however often it
// breaks, and names neither the topic nor the address.
TEST_F(PhoneLinkTest, AFailingStreamLogsWhyOncePerWindow)
{
    PhoneLink::Timing timing = fastTiming();
    timing.repeatedLogWindow = 60'000;
    auto link = make(timing);
    relay.misbehaveOnStream(TestRelay::Misbehaviour::endlessHeader, 3);
    link->beginPairing();
    const PhonePairing p = pairingFrom(*link->pairingURI());
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.openStreams(p.statusTopic()) == 1; }, kWait));
    EXPECT_EQ(relay.requests("GET").size(), 4);
    EXPECT_EQ(log, (QStringList{"phone pairing started",
                                "relay GET failed (header too long): The relay's answer has an over-long header"}));
    const QString all = log.join('\n');
    EXPECT_FALSE(all.contains(p.statusTopic()));
    EXPECT_FALSE(all.contains(relay.url().toString()));
}

// The relay can deliver any envelope it has seen again, as often as it likes.
TEST_F(PhoneLinkTest, ARepeatedEnvelopeIsTakenOnlyOnce)
{
    auto link = make();
    QList<int> thoughtsPushed;
    link->onPaired = [&] { thoughtsPushed.append(1); };
    link->beginPairing();
    const PhonePairing p = pairingFrom(*link->pairingURI());
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.openStreams(p.statusTopic()) == 1; }, kWait));
    const QString hello = *PhoneWire::seal(R"({"type":"hello"})", p.key, PhoneWire::fromPhone);
    const QString thought = *PhoneWire::seal(
        R"({"type":"thought","id":"6f2b3c4d-0000-4000-8000-00000000abcd","text":"t","createdAt":1,"updatedAt":2})",
        p.key, PhoneWire::fromPhone);
    for (int i = 0; i < 20; ++i) {
        relay.publish(p.statusTopic(), hello);
        relay.publish(p.statusTopic(), thought);
    }
    // A fresh message after the repeats shows they have all been read.
    const QByteArray fresh =
        R"({"type":"thought","id":"6f2b3c4d-0000-4000-8000-00000000abce","text":"u","createdAt":1,"updatedAt":2})";
    phoneSays(p, fresh);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fromPhone.size() == 2; }, kWait));
    EXPECT_EQ(thoughtsPushed.size(), 1);
    EXPECT_EQ(fromPhone[0].text, QStringLiteral("t"));
    EXPECT_EQ(fromPhone[1].text, QStringLiteral("u"));
    EXPECT_EQ(count("phone paired"), 1);
    // Repeats are dropped without a word.
    EXPECT_EQ(count("ignored a phone message"), 0);

    // The taken envelopes are kept with the pairing: after a relaunch a repeat is still one.
    link.reset();
    auto relaunched = make();
    relaunched->resumeListening();
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.openStreams(p.statusTopic()) == 1; }, kWait));
    relay.publish(p.statusTopic(), thought);
    phoneSays(
        p, R"({"type":"thought","id":"6f2b3c4d-0000-4000-8000-00000000abcf","text":"v","createdAt":1,"updatedAt":2})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fromPhone.size() == 3; }, kWait));
    EXPECT_EQ(fromPhone[2].text, QStringLiteral("v"));
}

} // namespace phonelinktest
