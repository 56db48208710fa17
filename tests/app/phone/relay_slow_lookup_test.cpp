// A relay whose name takes seconds to look up: whatever ends an exchange meanwhile ends it
// at once, and the event loop goes on ticking through it.
#include "app/phone/phone_link.h"
#include "app/phone/relay_client.h"
#include "app/phone/relay_exchange.h"
#include "app/phone/relay_listener.h"
#include "app/phone/relay_publisher.h"
#include "tests/helpers/slow_lookup/slow_lookup.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr int kWait = 8000;
// Far longer than any stall the test allows, far shorter than the test's own time limit.
constexpr int kLookup = 4000;
constexpr qint64 kLongestStall = 200;
const char kSlowHost[] = "relay.slow-lookup.test";

// The longest the event loop stood still: a timer ticking every 10 ms keeps the widest
// interval between two of its ticks.
class LoopStalls {
public:
    LoopStalls()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, since_.restart());
            ++ticks_;
        });
        since_.start();
        timer_.start();
    }
    qint64 longest() const { return longest_; }
    // Waits for a few more ticks, so that a stall that has just begun is seen.
    bool settle()
    {
        const int ticks = ticks_;
        return QTest::qWaitFor([&] { return ticks_ >= ticks + 3; }, kWait);
    }

private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
    int ticks_ = 0;
};

enum class End { abort, headerTimeLimit, attemptLimit, listenerStop, quit };

struct Case {
    End end;
    const char *name;
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

class RelaySlowLookup : public ::testing::TestWithParam<Case> {
protected:
    QTemporaryDir dir;
    JSONStore store{dir.path()};
    RelayClient network;
    QObject tasks;
    QStringList log;

    void SetUp() override { slowLookupHold(kSlowHost, kLookup); }

    void TearDown() override
    {
        slowLookupHold("", 0);
        slowLookupRelease();
        // The lookups left behind leave their threads before the next test.
        EXPECT_TRUE(QTest::qWaitFor([] { return slowLookupsHeld() == 0; }, kWait));
    }

    static QUrl relay() { return QUrl(QStringLiteral("https://%1").arg(QLatin1String(kSlowHost))); }
    static QUrl topic() { return QUrl(relay().toString() + QStringLiteral("/topic")); }
};

TEST_P(RelaySlowLookup, EndsAtOnceAndTheEventLoopNeverStands)
{
    LoopStalls stalls;
    // What starts the exchange, what ends it (nothing where a time limit does) and the
    // state once it has ended.
    std::function<void()> trigger;
    std::function<bool()> ended;
    std::unique_ptr<PhoneLink> link;
    std::unique_ptr<RelayListener> listener;
    switch (GetParam().end) {
    case End::abort: {
        RelayRequest request;
        request.url = topic();
        RelayExchange *exchange = network.start(request);
        trigger = [exchange] { exchange->abort(); };
        ended = [exchange] { return exchange->isFinished(); };
        break;
    }
    case End::headerTimeLimit: {
        RelayClient::Limits limits;
        limits.headerTimeout = 300;
        network.setLimits(limits);
        RelayRequest request;
        request.url = topic();
        RelayExchange *exchange = network.start(request);
        ended = [exchange] { return exchange->isFinished(); };
        break;
    }
    case End::attemptLimit: {
        RelayPublisher::Plan plan;
        plan.maxAttempts = 1;
        plan.retryWait = 10;
        plan.requestTimeout = 300;
        plan.givenUpLine = QStringLiteral("given up");
        auto *publisher = new RelayPublisher(
            network, topic(), "sealed", plan, SystemClock::instance(),
            [this](const QString &line) { log.append(line); }, &tasks);
        publisher->start();
        ended = [this] { return log.contains(QStringLiteral("given up")); };
        break;
    }
    case End::listenerStop:
        listener = std::make_unique<RelayListener>(network, relay(), QStringLiteral("topic"), std::nullopt,
                                                   RelayListener::Plan{}, SystemClock::instance(),
                                                   [](const RelayListener::Message &) { return true; });
        listener->start();
        trigger = [&listener] { listener->stop(); };
        ended = [] { return true; };
        break;
    case End::quit: {
        // The phone link shows a pairing code and listens for the phone; then the program quits.
        PhoneLink::Options options;
        options.relay = relay();
        link = std::make_unique<PhoneLink>(
            store, [this](const QString &line) { log.append(line); }, options);
        link->beginPairing();
        trigger = [&link] { link.reset(); };
        ended = [] { return true; };
        break;
    }
    }
    // The name lookup is under way.
    ASSERT_TRUE(QTest::qWaitFor([] { return slowLookupsHeld() == 1; }, kWait));
    if (trigger) {
        QElapsedTimer call;
        call.start();
        trigger();
        EXPECT_LT(call.elapsed(), kLongestStall);
    }
    ASSERT_TRUE(QTest::qWaitFor(ended, kWait));
    ASSERT_TRUE(stalls.settle());
    EXPECT_LT(stalls.longest(), kLongestStall);
    // It ended by its own means, long before the lookup would have.
    EXPECT_EQ(slowLookupsHeld(), 1);
}

INSTANTIATE_TEST_SUITE_P(Ends, RelaySlowLookup,
                         ::testing::Values(Case{End::abort, "Abort"}, Case{End::headerTimeLimit, "HeaderTimeLimit"},
                                           Case{End::attemptLimit, "AttemptLimit"},
                                           Case{End::listenerStop, "ListenerStop"}, Case{End::quit, "Quit"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
