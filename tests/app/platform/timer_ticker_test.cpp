/*
 * Takes a ticker with a short interval through start() and stop(), checking its state and that
 * beats come through the event loop.
 */
#include "platform/linux/timer_ticker.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(TimerTicker, BeatsUntilStopped)
{
    platform::TimerTicker ticker(5);
    QSignalSpy ticks(&ticker, &platform::Ticker::tick);
    EXPECT_FALSE(ticker.isActive());
    ticker.start();
    EXPECT_TRUE(ticker.isActive());
    EXPECT_EQ(ticks.count(), 0); // the first beat comes one interval later
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 3; }, 5000));
    ticker.stop();
    EXPECT_FALSE(ticker.isActive());
    const int stoppedAt = int(ticks.count());
    // A beat still queued when the ticker stopped would be delivered here.
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks.count(), stoppedAt);
}

} // namespace
