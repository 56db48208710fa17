// Termination signals reach the main thread as a Qt signal.

#include "platform/linux/termination_signals.h"

#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>

// The handler runs in the middle of whatever the thread was doing, which may read errno
// next. Signals that come faster than the main thread takes them fill the channel, and the
// handler's write then fails: errno stays what the interrupted code left.
TEST(TerminationSignals, TheHandlerLeavesErrnoAsItFoundIt)
{
    platform::TerminationSignals termination;
    QSignalSpy requested(&termination, &platform::TerminationSignals::terminationRequested);
    // Many more than the channel holds, none taken meanwhile.
    for (int i = 0; i < 20'000; ++i) {
        errno = EDOM;
        ::raise(SIGHUP);
        const int after = errno;
        ASSERT_EQ(after, EDOM) << "after " << i << " signals";
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !requested.isEmpty(); }, 2000));
    EXPECT_EQ(requested.first().first().toInt(), SIGHUP);
}
