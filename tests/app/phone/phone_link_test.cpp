#include "app/phone/phone_link.h"
#include "app/phone/relay_client.h"
#include "app/phone/relay_listener.h"
#include "app/ui/app_strings.h"
#include "core/phone_wire.h"
#include "core/segment.h"
#include "platform/linux/install_layout.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/test_relay.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <cmath>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

constexpr int kWait = 5000;

PhoneLink::Timing fastTiming()
{
    PhoneLink::Timing t;
    t.commandRetry = 10;
    t.thoughtRetry = 10;
    t.reconnectPause = 10;
    t.requestTimeout = 3000;
    return t;
}

// The pairing a link shows in its code, read back the way the phone reads it.
PhonePairing pairingFrom(const QString &uri)
{
    const QUrlQuery q(QUrl(uri).query());
    return PhonePairing(*PhoneWire::data(q.queryItemValue(QStringLiteral("id"))),
                        *PhoneWire::data(q.queryItemValue(QStringLiteral("k"))));
}

ActiveSession session(Instant startedAt, double seconds = 1500)
{
    return ActiveSession(QStringLiteral("Writing"), SessionMode::pomodoro, QStringLiteral("chapter"), startedAt,
                         {{SegmentKind::work, seconds}}, {}, {});
}

class PhoneLinkTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    JSONStore store{dir.path()};
    FakeClock clock{instant::fromDateTime(QDateTime::currentDateTimeUtc())};
    TestRelay relay;
    QStringList log;
    QList<PhoneThought> fromPhone;
    int pairedCalls = 0;
    QNetworkAccessManager markerNetwork;

    std::unique_ptr<PhoneLink> make(PhoneLink::Timing timing = fastTiming())
    {
        PhoneLink::Options options;
        options.relay = relay.url();
        options.clock = &clock;
        options.timing = timing;
        auto link = std::make_unique<PhoneLink>(
            store, [this](const QString &line) { log.append(line); }, options);
        link->onThought = [this](const PhoneThought &t) { fromPhone.append(t); };
        link->onPaired = [this] { ++pairedCalls; };
        return link;
    }

    // Pairs through the relay: the code is shown, the phone scans it and says hello.
    PhonePairing pair(PhoneLink &link)
    {
        link.beginPairing();
        const PhonePairing p = pairingFrom(*link.pairingURI());
        EXPECT_TRUE(QTest::qWaitFor([&] { return relay.openStreams(p.statusTopic()) == 1; }, kWait));
        phoneSays(p, R"({"type":"hello"})");
        EXPECT_TRUE(QTest::qWaitFor([&] { return link.isPaired(); }, kWait));
        return p;
    }

    // Pairs and sends the session's start, which the relay takes.
    PhonePairing pairAndStart(PhoneLink &link, const ActiveSession &s)
    {
        const PhonePairing p = pair(link);
        link.sendStart(s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return count("phone command sent") == 1; }, kWait));
        return p;
    }

    QString phoneSays(const PhonePairing &p, const QByteArray &json)
    {
        return relay.publish(p.statusTopic(), *PhoneWire::seal(json, p.key, PhoneWire::fromPhone));
    }

    // What the phone reads on its command topic.
    QList<QJsonObject> toPhone(const PhonePairing &p) const
    {
        QList<QJsonObject> out;
        for (const TestRelay::Message &m : relay.messages(p.commandTopic())) {
            const std::optional<QByteArray> plain = PhoneWire::open(m.text, p.key, PhoneWire::toPhone);
            out.append(plain ? QJsonDocument::fromJson(*plain).object() : QJsonObject());
        }
        return out;
    }

    QJsonObject savedFile() const
    {
        QFile f(store.path(PhoneLink::fileName));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }
    void writeFile(const QByteArray &bytes,
                   QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner)
    {
        QFile f(store.path(PhoneLink::fileName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        f.setPermissions(permissions);
    }
    QFileDevice::Permissions filePermissions() const { return QFile(store.path(PhoneLink::fileName)).permissions(); }
    // The "since" of the latest stream request, as sent.
    QByteArray lastSince() const
    {
        const QList<TestRelay::Request> gets = relay.requests("GET");
        return gets.isEmpty() ? QByteArray() : gets.last().query;
    }
    qsizetype count(const QString &line) const { return log.count(line); }

    // A request of the test's own, sent after whatever the link might have sent: once the
    // relay has answered it, what the link sent before has arrived too.
    void waitForTheTestsMarker()
    {
        QNetworkRequest request(QUrl(relay.url().toString() + QStringLiteral("/marker")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
        std::unique_ptr<QNetworkReply> reply(markerNetwork.post(request, QByteArray("marker")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, kWait));
    }

    // A thought sent through the link after whatever it might have sent: once the relay has
    // it, every earlier send of the link has arrived.
    void waitForTheLinksMarker(PhoneLink &link, const PhonePairing &p)
    {
        const qsizetype before = relay.messages(p.commandTopic()).size();
        link.sendThought(PhoneThought(QUuid::createUuid().toString(), QStringLiteral("marker"), 1, 2, false, false));
        ASSERT_TRUE(QTest::qWaitFor([&] { return relay.messages(p.commandTopic()).size() == before + 1; }, kWait));
    }
};

constexpr auto kOwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

TEST_F(PhoneLinkTest, WithoutAFileNothingIsPairedAndNothingListens)
{
    const bool moduleWasLoaded =
        dlopen(QFile::encodeName(platform::InstallLayout::phoneNetModule()).constData(), RTLD_NOW | RTLD_NOLOAD);
    auto link = make();
    EXPECT_EQ(link->pairingState(), PhoneLink::PairingState::notPaired);
    EXPECT_EQ(link->lockState(), PhoneLink::LockState::idle);
    EXPECT_FALSE(link->pairingURI());
    EXPECT_FALSE(link->problemText());
    link->resumeListening();
    EXPECT_FALSE(link->isListening());
    // Sends are harmless and silent without a phone.
    link->sendStart(session(clock.now()));
    link->sendThought(PhoneThought(QStringLiteral("x"), QStringLiteral("t"), 1, 2, false, false));
    link->sendEnd(session(clock.now()));
    EXPECT_EQ(link->lockState(), PhoneLink::LockState::idle);
    waitForTheTestsMarker();
    ASSERT_EQ(relay.requests().size(), 1);
    EXPECT_EQ(relay.requests().first().path, "/marker");
    EXPECT_TRUE(log.isEmpty());
    // Nor is anything made to talk to the network with, nor the link's module loaded
    // (unless an earlier test in this process loaded it).
    EXPECT_TRUE(link->findChildren<RelayClient *>().isEmpty());
    const QByteArray module = QFile::encodeName(platform::InstallLayout::phoneNetModule());
    if (!moduleWasLoaded)
        EXPECT_EQ(dlopen(module.constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F(PhoneLinkTest, PairingWithHelloThenTheFirstThoughtsGoOut)
{
    auto link = make();
    QSignalSpy pairingChanges(link.get(), &PhoneLink::pairingStateChanged);
    link->onPaired = [&] {
        ++pairedCalls;
        for (int i = 0; i < 3; ++i)
            link->sendThought(PhoneThought(QUuid::createUuid().toString(QUuid::WithoutBraces), QString::number(i),
                                           clock.now(), clock.now(), false, false));
    };
    link->beginPairing();
    EXPECT_EQ(link->pairingState(), PhoneLink::PairingState::waitingForPhone);
    EXPECT_EQ(pairingChanges.count(), 1);
    // The file holds the key: owner-only from its first byte.
    EXPECT_EQ(filePermissions() & ~kOwnerOnly, QFileDevice::Permissions());
    EXPECT_FALSE(savedFile().value("isConfirmed").toBool(true));

    const PhonePairing p = pairingFrom(*link->pairingURI());
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.openStreams(p.statusTopic()) == 1; }, kWait));
    EXPECT_EQ(relay.requests("GET").last().path, "/" + p.statusTopic().toLatin1() + "/json");
    EXPECT_EQ(lastSince(), "since=latest");

    const QString helloID = phoneSays(p, R"({"type":"hello"})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->isPaired(); }, kWait));
    EXPECT_EQ(pairedCalls, 1);
    EXPECT_EQ(pairingChanges.count(), 2);
    EXPECT_TRUE(savedFile().value("isConfirmed").toBool());
    EXPECT_EQ(savedFile().value("lastMessageID").toString(), helloID);
    EXPECT_EQ(log, (QStringList{"phone pairing started", "phone paired"}));

    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.messages(p.commandTopic()).size() == 3; }, kWait));
    QStringList texts;
    for (const QJsonObject &o : toPhone(p)) {
        EXPECT_EQ(o.value("type").toString(), QStringLiteral("thought"));
        texts.append(o.value("text").toString());
    }
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"0", "1", "2"}));

    // A fresh hello soon after changes nothing and sends the thoughts no second time; one
    // a while later sends them again.
    const QString again = phoneSays(p, R"({"type":"hello"})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return savedFile().value("lastMessageID").toString() == again; }, kWait));
    EXPECT_EQ(pairedCalls, 1);
    EXPECT_EQ(pairingChanges.count(), 2);
    EXPECT_EQ(count("phone paired"), 1);
    clock.advance(301);
    phoneSays(p, R"({"type":"hello"})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return pairedCalls == 2; }, kWait));
}

TEST_F(PhoneLinkTest, StartLockedEndAConversation)
{
    auto link = make();
    const PhonePairing p = pair(*link);
    log.clear();
    const ActiveSession s = session(clock.now());

    link->sendStart(s);
    EXPECT_EQ(link->lockState(), PhoneLink::LockState::sending);
    EXPECT_EQ(link->currentSessionID(), s.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("phone command sent") == 1; }, kWait));
    const QJsonObject start = toPhone(p).last();
    EXPECT_EQ(start.value("type").toString(), QStringLiteral("start"));
    EXPECT_EQ(start.value("id").toString(), s.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(start.value("seq").toInteger(), qint64(instant::toUnixSeconds(clock.now()) * 1000));
    EXPECT_EQ(start.value("segments").toArray().size(), 1);

    phoneSays(p, QByteArray(R"({"type":"locked","id":")") + s.id.toString(QUuid::WithoutBraces).toLatin1() + "\"}");
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->lockState() == PhoneLink::LockState::locked; }, kWait));
    EXPECT_FALSE(link->problemText());

    link->sendEnd(s);
    EXPECT_EQ(link->lockState(), PhoneLink::LockState::idle);
    EXPECT_FALSE(link->currentSessionID());
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("phone command sent") == 2; }, kWait));
    EXPECT_EQ(toPhone(p).last().value("type").toString(), QStringLiteral("end"));
    EXPECT_EQ(toPhone(p).last().keys(), (QStringList{"id", "seq", "type", "v"}));
    EXPECT_EQ(log, (QStringList{"phone command sent", "phone locked", "phone command sent"}));
}

TEST_F(PhoneLinkTest, LockAnswersMoveTheLockStateOnlyForTheCurrentSession)
{
    auto link = make();
    const PhonePairing p = pair(*link);
    const ActiveSession s = session(clock.now());
    const QByteArray id = s.id.toString(QUuid::WithoutBraces).toLatin1();
    const QByteArray other = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();

    // Before any start an answer changes nothing, but its id becomes the cursor.
    const QString early = phoneSays(p, R"({"type":"locked","id":")" + id + "\"}");
    ASSERT_TRUE(QTest::qWaitFor([&] { return savedFile().value("lastMessageID").toString() == early; }, kWait));
    EXPECT_EQ(link->lockState(), PhoneLink::LockState::idle);

    link->sendStart(s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("phone command sent") == 1; }, kWait));
    struct Step {
        QByteArray json;
        PhoneLink::LockState state;
        const char *line;
    };
    const Step steps[] = {
        {R"({"type":"notReady","id":")" + id + "\"}", PhoneLink::LockState::needsSetup, "phone needs setup"},
        {R"({"type":"locked","id":")" + id.toUpper() + "\"}", PhoneLink::LockState::locked, "phone locked"},
        {R"({"type":"released","id":")" + other + "\"}", PhoneLink::LockState::locked, nullptr},
        {R"({"type":"released","id":")" + id + "\"}", PhoneLink::LockState::releasedByPhone, "phone released early"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.json.toStdString());
        log.clear();
        const QString messageID = phoneSays(p, step.json);
        ASSERT_TRUE(QTest::qWaitFor([&] { return savedFile().value("lastMessageID").toString() == messageID; }, kWait));
        EXPECT_EQ(link->lockState(), step.state);
        EXPECT_EQ(log, step.line ? QStringList{QString::fromLatin1(step.line)} : QStringList());
    }
    link->sendEnd(s);
    // After the end, answers for that session change nothing.
    const QString late = phoneSays(p, R"({"type":"locked","id":")" + id + "\"}");
    ASSERT_TRUE(QTest::qWaitFor([&] { return savedFile().value("lastMessageID").toString() == late; }, kWait));
    EXPECT_EQ(link->lockState(), PhoneLink::LockState::idle);
}

TEST_F(PhoneLinkTest, NoAnswerThenALateLock)
{
    PhoneLink::Timing timing = fastTiming();
    timing.answerWait = 20;
    auto link = make(timing);
    const PhonePairing p = pair(*link);
    QSignalSpy lockChanges(link.get(), &PhoneLink::lockStateChanged);
    const ActiveSession s = session(clock.now());
    link->sendStart(s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->lockState() == PhoneLink::LockState::noAnswer; }, kWait));
    EXPECT_EQ(count("phone did not answer"), 1);
    EXPECT_EQ(link->problemText(), AppStrings::current().phoneNoAnswerDetail);

    phoneSays(p, R"({"type":"locked","id":")" + s.id.toString(QUuid::WithoutBraces).toLatin1() + "\"}");
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->lockState() == PhoneLink::LockState::locked; }, kWait));
    EXPECT_EQ(lockChanges.count(), 3); // sending, noAnswer, locked
}

TEST_F(PhoneLinkTest, AStartPastItsPlannedEndSendsNothingAndEndsUnanswered)
{
    PhoneLink::Timing timing = fastTiming();
    timing.answerWait = 20;
    auto link = make(timing);
    const PhonePairing p = pair(*link);
    link->sendStart(session(clock.now() - 3600, 60));
    EXPECT_EQ(link->lockState(), PhoneLink::LockState::sending);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->lockState() == PhoneLink::LockState::noAnswer; }, kWait));
    waitForTheLinksMarker(*link, p);
    EXPECT_EQ(relay.requests("POST").size(), 1) << "the marker alone";
}

TEST_F(PhoneLinkTest, RelayErrorsAreRetriedAndANewerCommandReplacesAnOlderOne)
{
    auto link = make();
    const PhonePairing p = pair(*link);
    // 201 is no delivery either.
    relay.failNextPublishes(2, 201);
    link->sendStart(session(clock.now()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("phone command sent") == 1; }, kWait));
    EXPECT_EQ(relay.requests("POST").size(), 3);
    // Every attempt carries the same sealed bytes.
    EXPECT_EQ(relay.requests("POST")[0].body, relay.requests("POST")[2].body);

    // The relay keeps failing the next start; the end that follows replaces it.
    relay.setPublishStatus(503);
    const ActiveSession s = session(clock.now());
    link->sendStart(s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.requests("POST").size() >= 6; }, kWait));
    link->sendEnd(s);
    relay.setPublishStatus(200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("phone command sent") == 2; }, kWait));
    const QList<QJsonObject> delivered = toPhone(p);
    ASSERT_EQ(delivered.size(), 2);
    EXPECT_EQ(delivered[1].value("type").toString(), QStringLiteral("end"));
}

TEST_F(PhoneLinkTest, AThoughtIsTriedFiveTimesThenGivenUp)
{
    auto link = make();
    const PhonePairing p = pair(*link);
    relay.setPublishStatus(500);
    link->sendThought(PhoneThought(QUuid::createUuid().toString(), QStringLiteral("t"), 1, 2, false, false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("thought not sent") == 1; }, kWait));
    EXPECT_EQ(relay.requests("POST").size(), 5);
    // A thought sealed for an unpaired link still finishes its attempts.
    relay.setPublishStatus(200);
    link->sendThought(PhoneThought(QUuid::createUuid().toString(), QStringLiteral("u"), 1, 2, false, false));
    link->disconnect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.messages(p.commandTopic()).size() == 1; }, kWait));
    EXPECT_EQ(count("thought not sent"), 1);
}

TEST_F(PhoneLinkTest, TooLongForTheRelayIsLoggedNotSent)
{
    auto link = make();
    const PhonePairing p = pair(*link);
    log.clear();
    link->sendThought(PhoneThought(QUuid::createUuid().toString(), QString(3000, QChar(0x0633)), 1, 2, false, false));
    waitForTheLinksMarker(*link, p);
    EXPECT_EQ(relay.requests("POST").size(), 1) << "the marker alone";
    EXPECT_EQ(log.value(0), QStringLiteral("thought not sent: too long for the relay"));
}

// What the link tells of a thought before sealing it is what sealing finds: around the
// bound, in a script of one byte a character and one of two.
TEST(PhoneLinkBound, WhatFitsThePhoneIsWhatTheSealedMessageShows)
{
    const QByteArray key(32, 9);
    for (const QChar c : {QChar(u'a'), QChar(0x0633)}) {
        int fits = 0;
        int notFits = 0;
        for (int n = 1300; n <= 3000; n += 7) {
            const PhoneThought t(QUuid::createUuid().toString(QUuid::WithoutBraces), QString(n, c), 1700000000.5,
                                 1700000001.25, false, false);
            const qsizetype sealed = PhoneWire::seal(*t.encoded(), key, PhoneWire::toPhone)->toUtf8().size();
            const bool expected = sealed <= PhoneLink::maxMessageBytes;
            EXPECT_EQ(PhoneLink::fitsThePhone(t), expected) << n << " of " << int(c.unicode());
            (expected ? fits : notFits)++;
        }
        EXPECT_GT(fits, 0);
        EXPECT_GT(notFits, 0);
    }
}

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

TEST_F(PhoneLinkTest, ANewPairingSilencesTheOldOne)
{
    auto link = make();
    const PhonePairing first = pair(*link);
    const ActiveSession s = session(clock.now());
    link->sendStart(s);
    QSignalSpy pairingChanges(link.get(), &PhoneLink::pairingStateChanged);
    link->beginPairing();
    link->beginPairing();
    EXPECT_EQ(pairingChanges.count(), 1);
    EXPECT_EQ(link->pairingState(), PhoneLink::PairingState::waitingForPhone);
    EXPECT_EQ(link->lockState(), PhoneLink::LockState::sending);
    EXPECT_EQ(link->currentSessionID(), s.id);
    EXPECT_FALSE(savedFile().contains("lastMessageID"));
    const PhonePairing second = pairingFrom(*link->pairingURI());
    EXPECT_FALSE(second == first);

    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.openStreams(second.statusTopic()) == 1; }, kWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.openStreams(first.statusTopic()) == 0; }, kWait));
    EXPECT_EQ(lastSince(), "since=latest");
    const QByteArray thought = R"({"type":"thought","id":"x","text":"t","createdAt":1,"updatedAt":2})";
    phoneSays(first, thought);
    phoneSays(second, thought);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fromPhone.size() == 1; }, kWait));
    QCoreApplication::processEvents();
    EXPECT_EQ(fromPhone.size(), 1);
    EXPECT_EQ(link->pairingState(), PhoneLink::PairingState::waitingForPhone);
}

TEST_F(PhoneLinkTest, DisconnectForgetsEverything)
{
    auto link = make();
    const PhonePairing p = pair(*link);
    const ActiveSession s = session(clock.now());
    link->sendStart(s);
    link->disconnect();
    EXPECT_EQ(link->pairingState(), PhoneLink::PairingState::notPaired);
    EXPECT_EQ(link->lockState(), PhoneLink::LockState::idle);
    EXPECT_FALSE(link->currentSessionID());
    EXPECT_FALSE(link->isListening());
    EXPECT_FALSE(QFile::exists(store.path(PhoneLink::fileName)));
    EXPECT_EQ(log.last(), QStringLiteral("phone unpaired"));
    // Unpairing during the session lets the phone go: its end goes out under the old key.
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("phone command sent") == 1; }, kWait));
    ASSERT_EQ(toPhone(p).last().value("type").toString(), QStringLiteral("end"));
    EXPECT_EQ(toPhone(p).last().value("id").toString(), s.id.toString(QUuid::WithoutBraces).toUpper());
    const qsizetype posts = relay.requests("POST").size();

    // The end of the session no longer reaches anyone.
    link->sendEnd(s);
    QSignalSpy changes(link.get(), &PhoneLink::pairingStateChanged);
    link->disconnect();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(count("phone unpaired"), 2);
    waitForTheTestsMarker();
    EXPECT_EQ(relay.requests("POST").size(), posts + 1) << "the marker alone";
    EXPECT_EQ(toPhone(p).size(), 1);
}

// The relay is away when a session ends early, and the program quits before it is back:
// the end still reaches the phone at the next start, once, and not again after it.
TEST_F(PhoneLinkTest, AnEndTheRelayHasNotTakenIsSentAgainAfterAQuit)
{
    const ActiveSession s = session(clock.now());
    PhonePairing p;
    {
        auto link = make();
        p = pairAndStart(*link, s);
        relay.setPublishStatus(503);
        const qsizetype posts = relay.requests("POST").size();
        link->sendEnd(s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return relay.requests("POST").size() >= posts + 2; }, kWait));
        EXPECT_EQ(link->lockState(), PhoneLink::LockState::idle);
    }
    EXPECT_FALSE(savedFile().contains("lockedSessionID"));
    EXPECT_EQ(savedFile().value("unsentEndID").toString(), s.id.toString(QUuid::WithoutBraces).toUpper());
    relay.setPublishStatus(200);
    log.clear();
    {
        auto link = make();
        EXPECT_EQ(link->lockState(), PhoneLink::LockState::idle);
        link->resumeListening();
        ASSERT_TRUE(QTest::qWaitFor([&] { return count("phone command sent") == 1; }, kWait));
        const QJsonObject end = toPhone(p).last();
        EXPECT_EQ(end.value("type").toString(), QStringLiteral("end"));
        EXPECT_EQ(end.value("id").toString(), s.id.toString(QUuid::WithoutBraces).toUpper());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !savedFile().contains("unsentEndID"); }, kWait));
    }
    // Taken: the start after that sends nothing.
    auto link = make();
    link->resumeListening();
    waitForTheLinksMarker(*link, p);
    EXPECT_EQ(toPhone(p).size(), 3) << "start, end and the marker";
}

// A start the phone takes for a later session makes an earlier end still waiting moot.
TEST_F(PhoneLinkTest, ADeliveredStartReplacesAnEndStillWaiting)
{
    auto link = make();
    const PhonePairing p = pair(*link);
    const ActiveSession first = session(clock.now());
    link->sendStart(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("phone command sent") == 1; }, kWait));
    relay.setPublishStatus(503);
    link->sendEnd(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return savedFile().contains("unsentEndID"); }, kWait));
    relay.setPublishStatus(200);
    const ActiveSession second = session(clock.now());
    link->sendStart(second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("phone command sent") == 2; }, kWait));
    EXPECT_EQ(toPhone(p).last().value("type").toString(), QStringLiteral("start"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !savedFile().contains("unsentEndID"); }, kWait));
    EXPECT_EQ(savedFile().value("lockedSessionID").toString(), second.id.toString(QUuid::WithoutBraces).toUpper());
}

TEST_F(PhoneLinkTest, ARelaunchPicksUpTheSavedPairing)
{
    const PhonePairing p(QByteArray(16, 7), QByteArray(32, 9));
    struct Case {
        QByteArray file;
        PhoneLink::PairingState state;
        QByteArray since;
    };
    const QByteArray pairing = R"("pairing":{"id":")" + p.id.toBase64() + R"(","key":")" + p.key.toBase64() + "\"}";
    const Case cases[] = {
        {"{" + pairing + R"(,"isConfirmed":false})", PhoneLink::PairingState::waitingForPhone, "since=latest"},
        {"{" + pairing + R"(,"isConfirmed":true,"lastMessageID":null})", PhoneLink::PairingState::paired,
         "since=latest"},
        {"{" + pairing + R"(,"isConfirmed":true,"lastMessageID":"Ab9_-.~x"})", PhoneLink::PairingState::paired,
         "since=Ab9_-.~x"},
        {"{" + pairing + R"(,"isConfirmed":true,"lastMessageID":"a+b/c d&e=f%#?"})", PhoneLink::PairingState::paired,
         "since=a%2Bb%2Fc%20d%26e%3Df%25%23%3F"},
        // An id that cannot be a cursor starts the stream from the latest.
        {"{" + pairing + R"(,"isConfirmed":true,"lastMessageID":"a\u0001b"})", PhoneLink::PairingState::paired,
         "since=latest"},
        {"{" + pairing + R"(,"isConfirmed":true,"lastMessageID":")" + QByteArray(60'000, 'a') + "\"}",
         PhoneLink::PairingState::paired, "since=latest"},
        {"{" + pairing + "}", PhoneLink::PairingState::notPaired, ""},
        {R"({"pairing":{"id":"-_8","key":"AA"},"isConfirmed":true})", PhoneLink::PairingState::notPaired, ""},
        {"{" + pairing + R"(,"isConfirmed":"yes"})", PhoneLink::PairingState::notPaired, ""},
        {"not json", PhoneLink::PairingState::notPaired, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        writeFile(c.file);
        const qsizetype gets = relay.requests("GET").size();
        auto link = make();
        EXPECT_EQ(link->pairingState(), c.state);
        EXPECT_EQ(link->lockState(), PhoneLink::LockState::idle);
        link->resumeListening();
        if (c.state == PhoneLink::PairingState::notPaired) {
            EXPECT_FALSE(link->isListening());
            EXPECT_FALSE(link->pairingURI());
            continue;
        }
        EXPECT_EQ(link->pairingURI(), p.uri());
        ASSERT_TRUE(QTest::qWaitFor([&] { return relay.requests("GET").size() > gets; }, kWait));
        EXPECT_EQ(lastSince(), c.since);
    }
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(PhoneLinkTest, TheFileIsOwnerOnlyEvenWhenAnOlderOneWasWider)
{
    const PhonePairing p = *PhonePairing::generate();
    writeFile(R"({"pairing":{"id":")" + p.id.toBase64() + R"(","key":")" + p.key.toBase64()
                  + R"("},"isConfirmed":false})",
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    auto link = make();
    EXPECT_EQ(filePermissions() & ~kOwnerOnly, QFileDevice::Permissions());
    link->beginPairing();
    EXPECT_EQ(filePermissions() & ~kOwnerOnly, QFileDevice::Permissions());
}

TEST_F(PhoneLinkTest, TheEndOfALockedSessionReachesThePhoneAfterARelaunch)
{
    const ActiveSession s = session(clock.now());
    PhonePairing p;
    {
        auto link = make();
        p = pairAndStart(*link, s);
    }
    // Relaunched; the lock setting was switched off, so no start is sent again.
    auto link = make();
    EXPECT_EQ(link->lockState(), PhoneLink::LockState::idle);
    link->resumeListening();
    link->sendEnd(s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("phone command sent") == 2; }, kWait));
    EXPECT_EQ(toPhone(p).last().value("type").toString(), QStringLiteral("end"));
    EXPECT_FALSE(savedFile().contains("lockedSessionID"));
}

TEST_F(PhoneLinkTest, TheKeyNeverReachesTheLog)
{
    auto link = make();
    const PhonePairing p = pair(*link);
    link->sendStart(session(clock.now()));
    relay.publish(p.statusTopic(), QStringLiteral("garbage"));
    link->disconnect();
    const QString all = log.join('\n');
    EXPECT_FALSE(all.contains(PhoneWire::base64URL(p.key)));
    EXPECT_FALSE(all.contains(QString::fromLatin1(p.key.toBase64())));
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

TEST_F(PhoneLinkTest, ALockAnswerOnlyMovesForwardWithinItsSession)
{
    auto link = make();
    const PhonePairing p = pair(*link);
    const ActiveSession s = session(clock.now());
    const QByteArray id = s.id.toString(QUuid::WithoutBraces).toLatin1();
    link->sendStart(s);
    const auto says = [&](const char *type) {
        const QString messageID = phoneSays(p, QByteArray(R"({"type":")") + type + R"(","id":")" + id + "\"}");
        EXPECT_TRUE(QTest::qWaitFor([&] { return savedFile().value("lastMessageID").toString() == messageID; }, kWait));
    };
    says("locked");
    says("released");
    ASSERT_EQ(link->lockState(), PhoneLink::LockState::releasedByPhone);
    // A fresh but older answer, and a replayed one, leave the release standing.
    says("locked");
    relay.publish(p.statusTopic(), relay.messages(p.statusTopic())[1].text);
    says("notReady");
    EXPECT_EQ(link->lockState(), PhoneLink::LockState::releasedByPhone);
    EXPECT_EQ(count("phone locked"), 1);

    // The next start command is answered afresh.
    link->sendStart(s);
    says("locked");
    EXPECT_EQ(link->lockState(), PhoneLink::LockState::locked);
}

TEST_F(PhoneLinkTest, WithoutARelayNothingIsDrawnOrSentAndTheLogSaysWhy)
{
    PhoneLink::Options options;
    options.relay = std::nullopt;
    options.relayProblem = QStringLiteral("plain http is for a relay on this machine only; another needs https");
    options.clock = &clock;
    options.timing = fastTiming();
    PhoneLink link(
        store, [this](const QString &line) { log.append(line); }, options);
    EXPECT_FALSE(link.hasRelay());

    link.beginPairing();
    EXPECT_EQ(link.pairingState(), PhoneLink::PairingState::waitingForPhone);
    EXPECT_FALSE(link.pairingURI());
    EXPECT_FALSE(QFile::exists(store.path(PhoneLink::fileName)));
    EXPECT_FALSE(link.isListening());
    link.beginPairing();
    EXPECT_EQ(log, QStringList{"phone link off: " + options.relayProblem});
    link.disconnect();

    // A pairing saved while a relay was set stays, but nothing goes out.
    const PhonePairing p = *PhonePairing::generate();
    writeFile(R"({"pairing":{"id":")" + p.id.toBase64() + R"(","key":")" + p.key.toBase64()
              + R"("},"isConfirmed":true})");
    PhoneLink paired(
        store, [this](const QString &line) { log.append(line); }, options);
    paired.resumeListening();
    paired.sendStart(session(clock.now()));
    paired.sendThought(PhoneThought(QUuid::createUuid().toString(), QStringLiteral("t"), 1, 2, false, false));
    EXPECT_FALSE(paired.isListening());
    EXPECT_EQ(paired.lockState(), PhoneLink::LockState::idle);
    QCoreApplication::processEvents();
    EXPECT_TRUE(relay.requests().isEmpty());
}

TEST_F(PhoneLinkTest, UnpairingRemovesTheKeyAlsoFromACopySetAside)
{
    writeFile(R"({"pairing":{"id":"AAAAAAAAAAAAAAAAAAAAAA==","key":"c2VjcmV0LWtleS1ieXRlcw==")");
    auto link = make();
    EXPECT_EQ(link->pairingState(), PhoneLink::PairingState::notPaired);
    // The new pairing replaces the unreadable file, which the store keeps aside first.
    link->beginPairing();
    const QDir folder(dir.path());
    const QStringList pattern{PhoneLink::fileName + QStringLiteral("*")};
    ASSERT_EQ(folder.entryList(pattern, QDir::Files).size(), 2);
    link->disconnect();
    EXPECT_TRUE(folder.entryList(pattern, QDir::Files | QDir::Hidden | QDir::System).isEmpty());
}

TEST_F(PhoneLinkTest, ThoughtsTheRelayRefusesGiveOneLinePerWindow)
{
    PhoneLink::Timing timing = fastTiming();
    timing.thoughtAttempts = 1;
    timing.repeatedLogWindow = 200;
    auto link = make(timing);
    pair(*link);
    log.clear();
    relay.setPublishStatus(500);
    for (int i = 0; i < 3; ++i)
        link->sendThought(PhoneThought(QUuid::createUuid().toString(), QString::number(i), 1, 2, false, false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() == 2; }, kWait));
    EXPECT_EQ(log, (QStringList{"thought not sent", "2 more thoughts not sent"}));
}

TEST(PhoneRelayAddress, OnlyHttpsOrALocalRelayAndTheReasonForARefusal)
{
    struct Case {
        const char *text;
        const char *url;
        const char *why; // a word of the reason for a refusal
    };
    const Case cases[] = {
        {"https://relay.example.org", "https://relay.example.org", nullptr},
        {"https://relay.example.org/base/", "https://relay.example.org/base", nullptr},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080", nullptr},
        {"http://localhost:9", "http://localhost:9", nullptr},
        {"http://[::1]:9", "http://[::1]:9", nullptr},
        {"http://relay.example.org", nullptr, "this machine only"},
        {"http://10.0.0.2", nullptr, "this machine only"},
        {"http://localhost.example.org", nullptr, "this machine only"},
        {"ftp://relay.example.org", nullptr, "neither https nor http"},
        {"https://relay.example.org?x=1", nullptr, "query"},
        {"https://user:pw@relay.example.org", nullptr, "password"},
        {"relay.example.org", nullptr, "not an address"},
        {"", nullptr, "no relay address is set"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QString why;
        const std::optional<QUrl> url = PhoneLink::relayFromText(QString::fromUtf8(c.text), &why);
        ASSERT_EQ(url.has_value(), c.url != nullptr);
        if (url) {
            EXPECT_EQ(url->toString(), QString::fromUtf8(c.url));
        } else {
            EXPECT_TRUE(why.contains(QString::fromUtf8(c.why))) << why.toStdString();
            // The reason never repeats the address, which may carry a password.
            EXPECT_FALSE(why.contains(QStringLiteral("pw")));
        }
    }
}

TEST(PhoneRelayAddress, PlainHttpIsForThisMachineByItsOwnNameOnly)
{
    // Only 127.0.0.1, ::1 and "localhost" itself are this machine; any other name may lead
    // elsewhere, whatever it resolves to today.
    const struct {
        const char *host;
        bool thisMachine;
    } cases[] = {
        {"127.0.0.1", true},           {"[::1]", true},
        {"[0:0:0:0:0:0:0:1]", true},   {"localhost", true},
        {"LocalHost", true},           {"localhost.example.org", false},
        {"localhost.", false},         {"relay.localhost", false},
        {"127.0.0.2", false},          {"127.255.3.9", false},
        {"[::ffff:127.0.0.1]", false}, {"[::2]", false},
        {"10.0.0.1", false},           {"0.0.0.0", false},
        {"relay.example.org", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host);
        const QUrl url(QStringLiteral("http://%1:8080").arg(QLatin1String(c.host)));
        EXPECT_EQ(PhoneLink::relayFromText(url.toString()).has_value(), c.thisMachine);
        // Over https any host will do.
        EXPECT_TRUE(PhoneLink::relayFromText(QStringLiteral("https://%1:8080").arg(QLatin1String(c.host))));
    }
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
