#pragma once

// A phone link against a relay of the test's own on this machine: pairing through it, the
// phone's side of the conversation, and markers that tell when the link's sends have arrived.

#include "app/phone/phone_link.h"
#include "core/json_store.h"
#include "core/phone_wire.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/test_relay.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace phonelinktest {

constexpr int kWait = 5000;
// The permissions of a file only its owner may read and write (the user's bits are the same
// bits for the owner on Linux).
constexpr auto kOwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

inline PhoneLink::Timing fastTiming()
{
    PhoneLink::Timing t;
    t.commandRetry = 10;
    t.thoughtRetry = 10;
    t.reconnectPause = 10;
    t.requestTimeout = 3000;
    return t;
}

// The pairing a link shows in its code, read back the way the phone reads it.
inline PhonePairing pairingFrom(const QString &uri)
{
    const QUrlQuery q(QUrl(uri).query());
    return PhonePairing(*PhoneWire::data(q.queryItemValue(QStringLiteral("id"))),
                        *PhoneWire::data(q.queryItemValue(QStringLiteral("k"))));
}

inline ActiveSession session(Instant startedAt, double seconds = 1500)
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

} // namespace phonelinktest
