// The pairing the link keeps in its file: a new pairing, unpairing, what a relaunch picks up,
// and the key kept out of the log and of other eyes.
#include "core/phone_wire.h"
#include "tests/app/phone/phone_link_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace phonelinktest {

// Checks what a PhoneLink keeps in its file and what a later link object makes of it, with a test
// relay on the other end. A relaunch is played by destroying one link and making another over the
// same store; the new one reads its state at once, and its resumeListening call opens the stream
// and sends an end still owed. Commands leave through the event loop, so the tests wait on the
// log, the relay's request list or the file. To show that something was not sent, they send a
// marker and count what arrived.
TEST_F(PhoneLinkTest, ANewPairingSilencesTheOldOne)
{
    auto link = make();
    const PhonePairing first = pair(*link);
    const ActiveSession s = session(clock.now());
    link->sendStart(s);
    QSignalSpy pairingChanges(link.get(), &PhoneLink::pairingStateChanged);
    link->beginPairing();
    // The link is already waiting after the first call, so the second changes no state and must
    // not emit the signal again.
    link->beginPairing();
    EXPECT_EQ(pairingChanges.count(), 1);
    EXPECT_EQ(link->pairingState(), PhoneLink::PairingState::waitingForPhone);
    EXPECT_EQ(link->lockState(), PhoneLink::LockState::sending);
    EXPECT_EQ(link->currentSessionID(), s.id);
    // The cursor is an id from the old topic, so the new pairing starts without one; that is why
    // its stream asks for the latest.
    EXPECT_FALSE(savedFile().contains("lastMessageID"));
    const PhonePairing second = pairingFrom(*link->pairingURI());
    EXPECT_FALSE(second == first);

    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.openStreams(second.statusTopic()) == 1; }, kWait));
    // Both waits are needed before anything is published: the new stream must be open to hear its
    // message, and the old one closed so that its message has no listener.
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.openStreams(first.statusTopic()) == 0; }, kWait));
    EXPECT_EQ(lastSince(), "since=latest");
    const QByteArray thought = R"({"type":"thought","id":"x","text":"t","createdAt":1,"updatedAt":2})";
    phoneSays(first, thought);
    phoneSays(second, thought);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fromPhone.size() == 1; }, kWait));
    // A thought from the old pairing that was still under way would arrive here and make the count
    // 2.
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
    // No events run between the start and this call, so the start has not been delivered. The end
    // takes its place, which is why the topic holds a single message when the test finishes.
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
        // Two requests beyond the earlier count mean that the end was refused and tried again, so
        // the link is destroyed with the end still owed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return relay.requests("POST").size() >= posts + 2; }, kWait));
        EXPECT_EQ(link->lockState(), PhoneLink::LockState::idle);
    }
    EXPECT_FALSE(savedFile().contains("lockedSessionID"));
    // The session is over for the link, so its id has moved from lockedSessionID to unsentEndID,
    // from which a new link sends the end.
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
        // The field goes once the relay has taken the end; left in place, it would send the same
        // end at the next start too.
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
    // The relay accepts again, but no events run before this start is queued, so the old end gets
    // no turn in between. Had it gone out as well, the last message or the count of sent commands
    // would show it.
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
    // Shared by the cases whose pairing part is intact. A missing isConfirmed, or one that is
    // text, voids the whole pairing, while a null lastMessageID only means that there is no cursor
    // yet.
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
        // Requests pile up over the cases, so each case waits for one more than were there before
        // it.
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
        // Reserved characters are escaped: the + of a+b goes out as %2B, since a bare one could be
        // read as a space. Letters, digits and _-.~ pass as they are.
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
    // Making the link is enough to narrow the file. The mask leaves the bits beyond the owner's,
    // here group and other read, and none may remain.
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
    // The saved lockedSessionID does not bring back a lock state, but sendEnd still sends the end
    // for that session.
    EXPECT_EQ(link->lockState(), PhoneLink::LockState::idle);
    link->resumeListening();
    link->sendEnd(s);
    // The log is not cleared at the relaunch, so the first link's start counts as one and the end
    // makes two.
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
    // The key has two spellings, URL-safe and standard base64, which can differ, so one search
    // would not cover both.
    EXPECT_FALSE(all.contains(PhoneWire::base64URL(p.key)));
    EXPECT_FALSE(all.contains(QString::fromLatin1(p.key.toBase64())));
}

TEST_F(PhoneLinkTest, UnpairingRemovesTheKeyAlsoFromACopySetAside)
{
    // The JSON breaks off before its closing braces, so it cannot be parsed, yet the key text is
    // in it and must go as well.
    writeFile(R"({"pairing":{"id":"AAAAAAAAAAAAAAAAAAAAAA==","key":"c2VjcmV0LWtleS1ieXRlcw==")");
    auto link = make();
    EXPECT_EQ(link->pairingState(), PhoneLink::PairingState::notPaired);
    // The new pairing replaces the unreadable file, which the store keeps aside first.
    link->beginPairing();
    const QDir folder(dir.path());
    const QStringList pattern{PhoneLink::fileName + QStringLiteral("*")};
    // One is the new pairing's file, the other the copy set aside, whose name starts with the same
    // file name.
    ASSERT_EQ(folder.entryList(pattern, QDir::Files).size(), 2);
    link->disconnect();
    EXPECT_TRUE(folder.entryList(pattern, QDir::Files | QDir::Hidden | QDir::System).isEmpty());
}

} // namespace phonelinktest
