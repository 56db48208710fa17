// The listener's lines as they come off the wire: pieces, CR LF endings, a last line the
// relay closes without a line break. Every message is taken once, in order, and the cursor
// names a message only after it was taken. Which lines are messages at all, line by line.

#include "app/phone/relay_client.h"
#include "app/phone/relay_listener.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/test_relay.h"

#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <optional>

namespace {

constexpr int kWait = 5000;
const QString kTopic = QStringLiteral("srvl-lines-s");
const QString kStart = QStringLiteral("m0");

struct Taken {
    QString id;
    QString text;
    QString cursorBefore;
    bool operator==(const Taken &) const = default;
};

void PrintTo(const Taken &t, std::ostream *os)
{
    *os << t.id.toStdString() << ":" << t.text.toStdString() << " after " << t.cursorBefore.toStdString();
}

class RelayListenerStream : public ::testing::Test {
protected:
    void SetUp() override
    {
        RelayListener::Plan plan;
        plan.reconnectPause = 10;
        listener = std::make_unique<RelayListener>(network, relay.url(), kTopic, kStart, plan, clock,
                                                   [this](const RelayListener::Message &m) {
                                                       taken.append({m.id, m.text, listener->cursor()});
                                                       return true;
                                                   });
        listener->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return relay.openStreams(kTopic) == 1; }, kWait));
    }

    bool waitForTaken(qsizetype count)
    {
        return QTest::qWaitFor([&] { return taken.size() >= count; }, kWait);
    }

    // A message sent the ordinary way after everything else: once it is taken, every piece
    // before it was read.
    void takeAMarker()
    {
        relay.publish(kTopic, QStringLiteral("marker"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !taken.isEmpty() && taken.last().text == "marker"; }, kWait));
    }

    // What each stream asked for, in order.
    QStringList sinces() const
    {
        QStringList out;
        for (const TestRelay::Request &r : relay.requests("GET"))
            out.append(QUrlQuery(QString::fromUtf8(r.query)).queryItemValue(QStringLiteral("since")));
        return out;
    }

    TestRelay relay;
    RelayClient network;
    FakeClock clock;
    QList<Taken> taken;
    std::unique_ptr<RelayListener> listener;
};

TEST_F(RelayListenerStream, AMessageSplitAcrossTwoReadsIsTakenOnce)
{
    const QByteArray first = relay.store(kTopic, QStringLiteral("first"));
    const QByteArray second = relay.store(kTopic, QStringLiteral("second"));
    const QByteArray third = relay.store(kTopic, QStringLiteral("third"));
    // The first message is taken while the second is only half here: the rest comes in a
    // read of its own.
    for (qsizetype cut : {qsizetype(1), second.size() / 2, second.size() - 1}) {
        SCOPED_TRACE(cut);
        taken.clear();
        relay.inject(kTopic, first + second.left(cut));
        ASSERT_TRUE(waitForTaken(1));
        EXPECT_EQ(taken.size(), 1);
        relay.inject(kTopic, second.mid(cut) + third);
        ASSERT_TRUE(waitForTaken(3));
        takeAMarker();
        ASSERT_EQ(taken.size(), 4);
        EXPECT_EQ(taken[0].text, QStringLiteral("first"));
        EXPECT_EQ(taken[1], (Taken{QStringLiteral("m2"), QStringLiteral("second"), QStringLiteral("m1")}));
        EXPECT_EQ(taken[2], (Taken{QStringLiteral("m3"), QStringLiteral("third"), QStringLiteral("m2")}));
    }
}

TEST_F(RelayListenerStream, LinesEndingInCarriageReturnAndLineFeed)
{
    QByteArray first = relay.store(kTopic, QStringLiteral("first"));
    QByteArray second = relay.store(kTopic, QStringLiteral("second"));
    first.insert(first.size() - 1, '\r');
    second.insert(second.size() - 1, '\r');
    // The CR of one line and the LF that ends it may come in different reads too.
    relay.inject(kTopic, first + second.chopped(1));
    ASSERT_TRUE(waitForTaken(1));
    relay.inject(kTopic, "\n");
    ASSERT_TRUE(waitForTaken(2));
    takeAMarker();
    EXPECT_EQ(taken.value(0), (Taken{QStringLiteral("m1"), QStringLiteral("first"), kStart}));
    EXPECT_EQ(taken.value(1), (Taken{QStringLiteral("m2"), QStringLiteral("second"), QStringLiteral("m1")}));
}

TEST_F(RelayListenerStream, AChunkedStreamIsReadAcrossItsChunksAndEndsWithItsLastChunk)
{
    relay.setChunkedStreams(true);
    relay.closeStreams();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return relay.requests("GET").size() == 2 && relay.openStreams(kTopic) == 1; }, kWait));
    const QByteArray first = relay.store(kTopic, QStringLiteral("first"));
    const QByteArray second = relay.store(kTopic, QStringLiteral("second"));
    // Every inject is a chunk of its own: a line split across two, and a chunk of one byte.
    relay.inject(kTopic, first + second.left(5));
    relay.inject(kTopic, second.mid(5, 1));
    relay.inject(kTopic, second.mid(6));
    ASSERT_TRUE(waitForTaken(2));
    EXPECT_EQ(taken.value(0), (Taken{QStringLiteral("m1"), QStringLiteral("first"), kStart}));
    EXPECT_EQ(taken.value(1), (Taken{QStringLiteral("m2"), QStringLiteral("second"), QStringLiteral("m1")}));
    // The last chunk ends the stream; the next one resumes after what was taken.
    relay.closeStreams();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return relay.requests("GET").size() == 3 && relay.openStreams(kTopic) == 1; }, kWait));
    takeAMarker();
    EXPECT_EQ(taken.size(), 3);
    EXPECT_EQ(sinces(), (QStringList{kStart, kStart, QStringLiteral("m2")}));
}

// The relay ends the stream after the start of a last line: the whole line without its line
// break is a message and is taken; a line cut off inside is not, and comes again whole from
// the cursor after the reconnect. Either way each message is taken once.
struct StreamEndCase {
    const char *name;
    bool wholeLine;
    const char *resumedFrom;
};

class RelayListenerStreamEnd : public RelayListenerStream, public ::testing::WithParamInterface<StreamEndCase> {};

TEST_P(RelayListenerStreamEnd, EachMessageIsTakenOnceAcrossTheReconnect)
{
    const QByteArray first = relay.store(kTopic, QStringLiteral("first"));
    const QByteArray last = relay.store(kTopic, QStringLiteral("last"));
    relay.inject(kTopic, first + (GetParam().wholeLine ? last.chopped(1) : last.left(last.size() / 2)));
    ASSERT_TRUE(waitForTaken(1));
    relay.closeStreams();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return relay.requests("GET").size() == 2 && relay.openStreams(kTopic) == 1; }, kWait));
    takeAMarker();
    ASSERT_EQ(taken.size(), 3);
    EXPECT_EQ(taken[0], (Taken{QStringLiteral("m1"), QStringLiteral("first"), kStart}));
    EXPECT_EQ(taken[1], (Taken{QStringLiteral("m2"), QStringLiteral("last"), QStringLiteral("m1")}));
    EXPECT_EQ(taken[2].cursorBefore, QStringLiteral("m2"));
    EXPECT_EQ(sinces(), (QStringList{kStart, QString::fromLatin1(GetParam().resumedFrom)}));
}

INSTANTIATE_TEST_SUITE_P(Lines, RelayListenerStreamEnd,
                         ::testing::Values(StreamEndCase{"WithoutALineBreak", true, "m2"},
                                           StreamEndCase{"CutOffInside", false, "m1"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The relay's ids may hold what a query carries only percent-encoded: the stream resumes
// from the last one all the same, with nothing taken twice.
TEST(RelayListenerCursor, AnIdWithCharactersAQueryEncodesIsResumedFromAfterADroppedStream)
{
    TestRelay relay;
    const QString prefix = QStringLiteral("a+b&c=d/e f%g#h?i");
    relay.setIdPrefix(prefix);
    RelayClient network;
    FakeClock clock;
    RelayListener::Plan plan;
    plan.reconnectPause = 10;
    QStringList taken;
    RelayListener listener(network, relay.url(), kTopic, std::nullopt, plan, clock,
                           [&](const RelayListener::Message &m) {
                               taken.append(m.id);
                               return true;
                           });
    listener.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.openStreams(kTopic) == 1; }, kWait));
    const QString first = relay.publish(kTopic, QStringLiteral("first"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return taken.size() == 1; }, kWait));
    EXPECT_EQ(listener.cursor(), first);

    relay.dropStreams();
    const QString second = relay.publish(kTopic, QStringLiteral("second"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return taken.size() == 2; }, kWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.openStreams(kTopic) == 1; }, kWait));
    relay.publish(kTopic, QStringLiteral("third"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return taken.size() == 3; }, kWait));
    EXPECT_EQ(taken, (QStringList{first, second, prefix + QLatin1Char('3')}));
    EXPECT_EQ(relay.requests("GET").last().query, "since=" + QUrl::toPercentEncoding(first));
}

// After a flood the pause starts from the ordinary one and doubles with each drop in a
// row; a stream the relay then serves for a while sets it back, one that ends soon does not.
TEST(RelayListenerPause, AFloodPausesFromTheOrdinaryPauseUntilAStreamStaysHealthy)
{
    TestRelay relay;
    RelayClient network;
    FakeClock clock;
    RelayListener::Plan plan;
    plan.reconnectPause = 200;
    // Nothing the flood brings is of use.
    RelayListener listener(network, relay.url(), kTopic, std::nullopt, plan, clock,
                           [](const RelayListener::Message &) { return false; });
    relay.misbehaveOnStream(TestRelay::Misbehaviour::junkFlood, 2);
    listener.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.floodDrops() == 1; }, kWait));
    EXPECT_EQ(listener.lastPause(), 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.floodDrops() == 2; }, kWait));
    EXPECT_EQ(listener.lastPause(), 400);
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.openStreams(kTopic) == 1; }, kWait));

    relay.closeStreams();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.connections() == 4; }, kWait));
    EXPECT_EQ(listener.lastPause(), 400);
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.openStreams(kTopic) == 1; }, kWait));

    clock.advance(61);
    relay.closeStreams();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.connections() == 5; }, kWait));
    EXPECT_EQ(listener.lastPause(), 200);
}

TEST(RelayListenerLines, OnlyMessageLinesWithStringIdAndMessage)
{
    struct Case {
        const char *line;
        std::optional<RelayListener::Message> message;
    };
    const Case cases[] = {
        {R"({"id":"abc","time":1,"event":"message","topic":"t","message":"xyz"})",
         RelayListener::Message{"abc", "xyz"}},
        {R"({"event":"message","id":"abc","message":""})", RelayListener::Message{"abc", ""}},
        {R"({"event":"open","id":"abc","message":"xyz"})", std::nullopt},
        {R"({"event":"Message","id":"abc","message":"xyz"})", std::nullopt},
        {R"({"event":"message","id":1,"message":"xyz"})", std::nullopt},
        {R"({"event":"message","id":"abc","message":{}})", std::nullopt},
        {R"(["message"])", std::nullopt},
        {"", std::nullopt},
        {"{", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(RelayListener::parse(QByteArray(c.line)), c.message);
    }
}

} // namespace
