// The link's pairing and its commands: a session's start and end, the phone's answers, and the
// thoughts it sends, through a relay on this machine.
#include "app/phone/relay_client.h"
#include "app/ui/app_strings.h"
#include "core/phone_wire.h"
#include "core/segment.h"
#include "platform/linux/install_layout.h"
#include "tests/app/phone/phone_link_fixture.h"

#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace phonelinktest {

// Follows commands and answers through a whole PhoneLink: a start, end or thought is sealed and
// posted to the command topic, and the phone's sealed reply on the status topic comes back over
// the stream and moves the lock state. On a paired link sendStart and sendEnd set that state at
// once, while delivery, retries and answers follow through the event loop. An answer is known to
// be handled when its id appears in the file as lastMessageID, even where it changes nothing else.
// Some tests need no relay and check the size bound and the rules for a relay address.
TEST_F(PhoneLinkTest, WithoutAFileNothingIsPairedAndNothingListens)
{
    // RTLD_NOLOAD loads nothing: it gives a handle only when the module is already in the process.
    // Asked before the link is made, this tells a module loaded by an earlier test from one loaded
    // by this link.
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
    if (!moduleWasLoaded) {
        EXPECT_EQ(dlopen(module.constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    }
}

TEST_F(PhoneLinkTest, PairingWithHelloThenTheFirstThoughtsGoOut)
{
    auto link = make();
    QSignalSpy pairingChanges(link.get(), &PhoneLink::pairingStateChanged);
    // Set before pairing begins, as the callback runs when the hello is taken.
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
    // The default of true makes a missing or mistyped field fail as well, so the file must hold an
    // explicit false.
    EXPECT_FALSE(savedFile().value("isConfirmed").toBool(true));

    const PhonePairing p = pairingFrom(*link->pairingURI());
    // The stream asks for the latest, so a hello published before it is open would be missed.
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
    // Moving the test clock on by 301 makes the next hello count as a late one without real
    // waiting, so onPaired runs a second time although the link was paired all along.
    clock.advance(301);
    phoneSays(p, R"({"type":"hello"})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return pairedCalls == 2; }, kWait));
}

TEST_F(PhoneLinkTest, StartLockedEndAConversation)
{
    auto link = make();
    const PhonePairing p = pair(*link);
    // The log is compared as a whole at the end, so the lines from pairing must go first.
    log.clear();
    const ActiveSession s = session(clock.now());

    link->sendStart(s);
    EXPECT_EQ(link->lockState(), PhoneLink::LockState::sending);
    EXPECT_EQ(link->currentSessionID(), s.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("phone command sent") == 1; }, kWait));
    const QJsonObject start = toPhone(p).last();
    EXPECT_EQ(start.value("type").toString(), QStringLiteral("start"));
    EXPECT_EQ(start.value("id").toString(), s.id.toString(QUuid::WithoutBraces).toUpper());
    // The sequence number is the clock's time in whole milliseconds: 1700000000.5 seconds would
    // give 1700000000500.
    EXPECT_EQ(start.value("seq").toInteger(), qint64(instant::toUnixSeconds(clock.now()) * 1000));
    EXPECT_EQ(start.value("segments").toArray().size(), 1);

    // The phone's answer carries the id in lower case although the start sent it in upper case, so
    // the match must not depend on case.
    phoneSays(p, QByteArray(R"({"type":"locked","id":")") + s.id.toString(QUuid::WithoutBraces).toLatin1() + "\"}");
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->lockState() == PhoneLink::LockState::locked; }, kWait));
    EXPECT_FALSE(link->problemText());

    link->sendEnd(s);
    // The state falls back at once, before the relay has the end; the wait below is for the
    // delivery.
    EXPECT_EQ(link->lockState(), PhoneLink::LockState::idle);
    EXPECT_FALSE(link->currentSessionID());
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("phone command sent") == 2; }, kWait));
    EXPECT_EQ(toPhone(p).last().value("type").toString(), QStringLiteral("end"));
    // QJsonObject gives its keys sorted, so this list is exact: an end carries no segments or
    // other extra fields.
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
    // Waiting for the cursor proves that the answer was read before the unchanged state is
    // checked; without it the check could pass too early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return savedFile().value("lastMessageID").toString() == early; }, kWait));
    EXPECT_EQ(link->lockState(), PhoneLink::LockState::idle);

    link->sendStart(s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("phone command sent") == 1; }, kWait));
    struct Step {
        QByteArray json;
        PhoneLink::LockState state;
        const char *line;
    };
    // The steps build on each other. After needsSetup a lock is still accepted, a release naming
    // another session leaves it alone, and the release with this session's id ends it. The second
    // id is in upper case to show that case does not matter.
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
    // sendEnd clears the current session, so the later answer has no session to match although its
    // id is right.
    link->sendEnd(s);
    // After the end, answers for that session change nothing.
    const QString late = phoneSays(p, R"({"type":"locked","id":")" + id + "\"}");
    ASSERT_TRUE(QTest::qWaitFor([&] { return savedFile().value("lastMessageID").toString() == late; }, kWait));
    EXPECT_EQ(link->lockState(), PhoneLink::LockState::idle);
}

TEST_F(PhoneLinkTest, NoAnswerThenALateLock)
{
    PhoneLink::Timing timing = fastTiming();
    // A short wait lets the timeout come soon. The session stays current after it, which is what
    // lets the late lock through.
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
    // The start lies far enough back that the planned end has passed. The state still goes through
    // sending to noAnswer, just as if the phone had stayed silent, and no request is made for the
    // start.
    link->sendStart(session(clock.now() - 3600, 60));
    EXPECT_EQ(link->lockState(), PhoneLink::LockState::sending);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->lockState() == PhoneLink::LockState::noAnswer; }, kWait));
    // The marker goes through the link itself, so once it is delivered, a start sent before it
    // would be in the count too.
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
    // The two answers of 201 count as failures, so the third attempt is the one delivered: 2 + 1 =
    // 3 requests.
    EXPECT_EQ(relay.requests("POST").size(), 3);
    // Every attempt carries the same sealed bytes.
    EXPECT_EQ(relay.requests("POST")[0].body, relay.requests("POST")[2].body);

    // The relay keeps failing the next start; the end that follows replaces it.
    relay.setPublishStatus(503);
    const ActiveSession s = session(clock.now());
    link->sendStart(s);
    // Three requests belong to the first start, so six mean that the second start has been refused
    // at least twice and tried again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.requests("POST").size() >= 6; }, kWait));
    // Queued while the relay still refuses, so the start is replaced before a retry of it could be
    // accepted.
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
    // No events run between the send and this call, so the thought is still on its way when the
    // pairing goes. It then arrives on the old command topic.
    link->disconnect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.messages(p.commandTopic()).size() == 1; }, kWait));
    EXPECT_EQ(count("thought not sent"), 1);
}

TEST_F(PhoneLinkTest, TooLongForTheRelayIsLoggedNotSent)
{
    auto link = make();
    const PhonePairing p = pair(*link);
    log.clear();
    // Each of these characters takes two bytes in UTF-8, so the text alone is 6000 bytes before
    // sealing adds to it.
    link->sendThought(PhoneThought(QUuid::createUuid().toString(), QString(3000, QChar(0x0633)), 1, 2, false, false));
    waitForTheLinksMarker(*link, p);
    EXPECT_EQ(relay.requests("POST").size(), 1) << "the marker alone";
    // value(0) gives an empty string for an empty log, so a missing line fails the check instead
    // of stopping the program.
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
        // The lengths run from 1300 to 2994, 243 for each script. A step of 7 shares no factor
        // with 3 or 4, so rounding to blocks of such a size would be met at each remainder.
        for (int n = 1300; n <= 3000; n += 7) {
            const PhoneThought t(QUuid::createUuid().toString(QUuid::WithoutBraces), QString(n, c), 1700000000.5,
                                 1700000001.25, false, false);
            const qsizetype sealed = PhoneWire::seal(*t.encoded(), key, PhoneWire::toPhone)->toUtf8().size();
            const bool expected = sealed <= PhoneLink::maxMessageBytes;
            EXPECT_EQ(PhoneLink::fitsThePhone(t), expected) << n << " of " << int(c.unicode());
            (expected ? fits : notFits)++;
        }
        // Both sides of the bound must have been met, or the comparison above would prove little:
        // with short texts alone, a function that returned true without looking would pass.
        EXPECT_GT(fits, 0);
        EXPECT_GT(notFits, 0);
    }
}

TEST_F(PhoneLinkTest, ALockAnswerOnlyMovesForwardWithinItsSession)
{
    auto link = make();
    const PhonePairing p = pair(*link);
    const ActiveSession s = session(clock.now());
    const QByteArray id = s.id.toString(QUuid::WithoutBraces).toLatin1();
    link->sendStart(s);
    // Each call returns after the link has stored the answer's id, so the state can be checked
    // straight away and the answers are handled in the order written here.
    const auto says = [&](const char *type) {
        const QString messageID = phoneSays(p, QByteArray(R"({"type":")") + type + R"(","id":")" + id + "\"}");
        EXPECT_TRUE(QTest::qWaitFor([&] { return savedFile().value("lastMessageID").toString() == messageID; }, kWait));
    };
    says("locked");
    says("released");
    ASSERT_EQ(link->lockState(), PhoneLink::LockState::releasedByPhone);
    // A fresh but older answer, and a replayed one, leave the release standing.
    says("locked");
    // Index 0 is the hello from pairing and index 1 the first locked answer, published again with
    // the same sealed text. It has no wait of its own; the notReady after it, read later on the
    // same stream, covers it.
    relay.publish(p.statusTopic(), relay.messages(p.statusTopic())[1].text);
    says("notReady");
    EXPECT_EQ(link->lockState(), PhoneLink::LockState::releasedByPhone);
    EXPECT_EQ(count("phone locked"), 1);

    // The next start command is answered afresh.
    link->sendStart(s);
    // The order starts over with a start, even for the same session: a lock after a release is now
    // accepted, though it was ignored above.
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
    // The state moves to waiting even so, but there is no URI to draw and no file is written, so a
    // relaunch would find no pairing.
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
    // The start is dropped at once instead of leaving the link in sending, where it would wait for
    // an answer that cannot come.
    EXPECT_EQ(paired.lockState(), PhoneLink::LockState::idle);
    // Gives a send that was queued after all the chance to reach the relay before the list is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(relay.requests().isEmpty());
}

TEST_F(PhoneLinkTest, ThoughtsTheRelayRefusesGiveOneLinePerWindow)
{
    PhoneLink::Timing timing = fastTiming();
    // With one attempt each thought fails on its first refusal, so three failures fall in the same
    // window: the first is logged at once, and the other two are summed up when it ends.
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
    // A null url marks an address that must be refused, and only then is why set.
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
            // The comparison is with the tidied address: a trailing slash is gone, so a path of
            // /base/ comes back as /base.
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
        // QUrl tidies the host before the link sees it: LocalHost becomes localhost, and the long
        // form of the IPv6 loopback becomes ::1.
        const QUrl url(QStringLiteral("http://%1:8080").arg(QLatin1String(c.host)));
        EXPECT_EQ(PhoneLink::relayFromText(url.toString()).has_value(), c.thisMachine);
        // Over https any host will do.
        EXPECT_TRUE(PhoneLink::relayFromText(QStringLiteral("https://%1:8080").arg(QLatin1String(c.host))));
    }
}

} // namespace phonelinktest
