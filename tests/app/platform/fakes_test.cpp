// The fakes stand in for the desktop in the engine's tests, so they must keep the one promise
// the engine relies on: notices and results come later, never from inside a request.
#include "tests/fakes/fake_script_runner.h"
#include "tests/fakes/fake_ticker.h"
#include "tests/fakes/fake_workspace.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Uses the id as the name too, and leaves the other fields at their defaults.
platform::RunningApp app(qint32 pid, const char *id)
{
    platform::RunningApp a;
    a.pid = pid;
    a.bundleID = QString::fromLatin1(id);
    a.name = a.bundleID;
    return a;
}

// Notices are queued by the simulate calls and reach the spies either through deliverNotices() or
// through the event loop, each of them once.
TEST(FakeWorkspace, NoticesWaitForDeliveryOrTheEventLoop)
{
    fakes::FakeWorkspace ws;
    ws.addApp(app(10, "editor"));
    QSignalSpy activated(&ws, &platform::Workspace::applicationActivated);
    QSignalSpy launched(&ws, &platform::Workspace::applicationLaunched);

    // The spies must still read 0 after these two calls, although the workspace already answers
    // with the new state.
    ws.simulateActivation(10);
    ws.simulateLaunch(app(11, "chat"));
    EXPECT_EQ(activated.count(), 0);
    EXPECT_EQ(launched.count(), 0);
    EXPECT_EQ(ws.frontmostApplication()->pid, 10); // the state changed at once

    // The result is the number of notices handed out: one activation and one launch.
    EXPECT_EQ(ws.deliverNotices(), 2);
    EXPECT_EQ(activated.count(), 1);
    EXPECT_EQ(launched.count(), 1);
    // The event loop finds nothing left to deliver twice.
    QCoreApplication::processEvents();
    EXPECT_EQ(activated.count() + launched.count(), 2);

    // The spy is attached only after this call and still counts one signal, which shows that the
    // signal was not sent from inside simulatePowerOff().
    ws.simulatePowerOff();
    QSignalSpy powerOff(&ws, &platform::Workspace::powerOff);
    QCoreApplication::processEvents();
    EXPECT_EQ(powerOff.count(), 1);
}

TEST(FakeWorkspace, RequestsChangeStateAndAreRecorded)
{
    fakes::FakeWorkspace ws;
    ws.setApps({app(10, "editor"), app(11, "chat"), app(12, "chat")});
    ws.setFrontmost(11);
    // Makes the two "chat" processes differ: 12 goes when asked to terminate, while 11 stays.
    ws.setQuitsOnTerminate(12, true);
    QSignalSpy activated(&ws, &platform::Workspace::applicationActivated);

    EXPECT_TRUE(ws.hide(*ws.app(11)));
    EXPECT_TRUE(ws.app(11)->isHidden);
    // Hiding the frontmost application puts no other in its place; the next one is frontmost only
    // once it is activated.
    EXPECT_FALSE(ws.frontmostApplication().has_value());
    EXPECT_TRUE(ws.activate(*ws.app(10)));
    EXPECT_EQ(ws.frontmostApplication()->pid, 10);
    // True says that the request was taken, not that the application quit: 11 and 12 both give
    // true, but only 12 is gone afterwards.
    EXPECT_TRUE(ws.terminate(*ws.app(11))); // keeps running
    EXPECT_TRUE(ws.terminate(*ws.app(12))); // quits
    EXPECT_TRUE(ws.app(11).has_value());
    EXPECT_FALSE(ws.app(12).has_value());
    EXPECT_EQ(ws.runningApplications(QStringLiteral("chat")).size(), 1);
    // Nothing with this id was set up, so the request fails, yet it is recorded below with pid 0.
    EXPECT_FALSE(ws.open(QStringLiteral("missing")));
    // Must run before the count is read, since a notice wrongly queued by a request would show
    // only now.
    QCoreApplication::processEvents();
    EXPECT_EQ(activated.count(), 0); // a request is never a notice

    using K = fakes::FakeWorkspace::RequestKind;
    // Requests are kept in the order they were made, and the set-up calls before them leave no
    // entry.
    const QList<fakes::FakeWorkspace::Request> expected{{K::hide, 11, "chat"},
                                                        {K::activate, 10, "editor"},
                                                        {K::terminate, 11, "chat"},
                                                        {K::terminate, 12, "chat"},
                                                        {K::open, 0, "missing"}};
    EXPECT_EQ(ws.requests(), expected);
}

TEST(FakeScriptRunner, ResultsComeLaterAndOnlyOnce)
{
    fakes::FakeScriptRunner runner;
    int calls = 0;
    // With no responder set, the run stays pending until finish() hands it a result.
    runner.run(QStringLiteral("list"), 10, nullptr, [&](const platform::ScriptResult &) { ++calls; });
    EXPECT_EQ(runner.pendingCount(), 1);
    EXPECT_TRUE(runner.finish(0, {0, QStringLiteral("1|||a\n"), {}, false}));
    // The first finish() used up the run, so a second one finds nothing and the callback count
    // stays at 1.
    EXPECT_FALSE(runner.finish(0, {}));
    EXPECT_EQ(calls, 1);

    // From here on runs are answered by this function, but their callbacks still wait for the
    // event loop.
    runner.setResponder([](const QString &) { return platform::ScriptResult{1, {}, QStringLiteral("-1743"), false}; });
    // Owned by the test and deleted by hand below, between the request and its answer.
    auto *context = new QObject;
    runner.run(QStringLiteral("list"), 10, context, [&](const platform::ScriptResult &) { ++calls; });
    runner.run(QStringLiteral("list"), 10, nullptr, [&](const platform::ScriptResult &r) {
        EXPECT_EQ(r.error, QStringLiteral("-1743"));
        ++calls;
    });
    EXPECT_EQ(calls, 1); // not from inside run()
    delete context;      // its callback is skipped
    QCoreApplication::processEvents();
    // One call from finish() above and one from the run without a context; the run whose context
    // was deleted adds none.
    EXPECT_EQ(calls, 2);
}

// fire() tells whether a tick was sent: of the three calls only the one between start() and stop()
// counts.
TEST(FakeTicker, FiresOnlyWhileRunning)
{
    fakes::FakeTicker ticker;
    QSignalSpy ticks(&ticker, &platform::Ticker::tick);
    EXPECT_FALSE(ticker.fire());
    ticker.start();
    EXPECT_TRUE(ticker.fire());
    ticker.stop();
    EXPECT_FALSE(ticker.fire());
    EXPECT_EQ(ticks.count(), 1);
}

} // namespace
