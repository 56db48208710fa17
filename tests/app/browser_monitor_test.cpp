/*
 * Drives BrowserMonitor through a fake bridge, clock and workspace, with no real browser or timer.
 * A fetch sends a numbered list request to each connected copy of the asked browser; the test
 * plays the extension by replying with that number. The result arrives once the copies have
 * answered or the time-out has run, and time-outs wait in a list until the test releases them.
 * Other tests cover blanking a tab, the grace after an extension disappears, and the permission
 * check that may start the browser.
 */
#include "app/engine/browser_monitor.h"
#include "app/engine/browser_result.h"
#include "core/browser_tab.h"
#include "tests/fakes/fake_browser_bridge.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_workspace.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

const QString kChromium = QStringLiteral("chromium");

// Builds an extension's reply to a list request. The request number has to be the one the monitor
// sent to that connection, which tests get from lastListRequest.
QJsonObject tabs(qint64 request, const QList<std::pair<qint64, QString>> &windows)
{
    QJsonArray list;
    for (const auto &[id, url] : windows)
        list.append(
            QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("url"), url}, {QStringLiteral("front"), false}});
    return {{QStringLiteral("type"), QStringLiteral("tabs")},
            {QStringLiteral("request"), request},
            {QStringLiteral("windows"), list}};
}

// Declaration order matters: the monitor is handed the clock, bridge and workspace, so they come
// before it and are destroyed after it.
struct Fixture {
    FakeClock clock{1000};
    fakes::FakeBrowserBridge bridge;
    fakes::FakeWorkspace workspace;
    BrowserMonitor monitor{&bridge, clock, &workspace};
    QList<std::pair<int, std::function<void()>>> delays;
    QList<BrowserResult> got;
    QObject context;

    Fixture()
    {
        // Stores the callback with its milliseconds instead of starting a timer. The context
        // object is ignored, so runDelays calls the callback even when that object is gone.
        monitor.delay = [this](int ms, QObject *, std::function<void()> then) { delays.append({ms, std::move(then)}); };
    }
    void fetch(double timeout = 10)
    {
        monitor.fetchTabs(BrowserKind::chromium, timeout, &context, [this](const BrowserResult &r) { got.append(r); });
    }
    void runDelays()
    {
        // The list is emptied before anything runs, so a callback that asks for a new delay does
        // not change the list being walked; the new delay waits for the next runDelays.
        for (const auto &d : std::exchange(delays, {}))
            d.second();
    }
};

} // namespace

TEST(BrowserMonitor, AListingGathersEveryCopyOfTheBrowserTellingTheirWindowsApart)
{
    Fixture f;
    f.bridge.connectExtension(4, kChromium, 100);
    f.bridge.connectExtension(5, kChromium, 200);
    f.bridge.connectExtension(6, QStringLiteral("firefox-esr"), 300);
    f.fetch();
    ASSERT_EQ(f.bridge.sent.size(), 2); // the Firefox copy is not asked
    // Both copies report a window 11. The connection number in front keeps them apart, as 4:11 and
    // 5:11.
    f.bridge.say(4, tabs(f.bridge.lastListRequest(4), {{11, QStringLiteral("https://a.example/")}}));
    EXPECT_TRUE(f.got.isEmpty());
    f.bridge.say(5, tabs(f.bridge.lastListRequest(5), {{11, QStringLiteral("https://b.example/")}}));
    ASSERT_EQ(f.got.size(), 1);
    const QList<BrowserTab> expected{{QStringLiteral("4:11"), QStringLiteral("https://a.example/"), false},
                                     {QStringLiteral("5:11"), QStringLiteral("https://b.example/"), false}};
    EXPECT_EQ(f.got[0], BrowserResult::withTabs(expected));

    // The time-out that follows finds nothing left to answer.
    f.runDelays();
    EXPECT_EQ(f.got.size(), 1);
}

TEST(BrowserMonitor, ACopyThatStaysSilentDoesNotHoldTheOthersBack)
{
    Fixture f;
    f.bridge.connectExtension(4, kChromium, 100);
    f.bridge.connectExtension(5, kChromium, 200);
    f.fetch();
    f.bridge.say(4, tabs(f.bridge.lastListRequest(4), {{1, QStringLiteral("https://a.example/")}}));
    // Copy 5 has not replied, so the time-out ends the wait and the one tab from copy 4 is
    // delivered as a normal result.
    f.runDelays();
    ASSERT_EQ(f.got.size(), 1);
    EXPECT_EQ(f.got[0].kind, BrowserResult::Kind::tabs);
    EXPECT_EQ(f.got[0].tabs.size(), 1);
}

TEST(BrowserMonitor, BlankingReachesOnlyTheCopyTheWindowCameFrom)
{
    Fixture f;
    f.bridge.connectExtension(4, kChromium, 100);
    f.bridge.connectExtension(6, QStringLiteral("firefox-esr"), 300);
    // A window id is the connection number, a colon and the browser's own window number: 4:77 is
    // window 77 of connection 4. The connection must be live and belong to the asked browser, and
    // the window must be a whole, non-negative number.
    const struct {
        BrowserKind kind;
        const char *windowID;
        bool sent;
    } cases[] = {
        {BrowserKind::chromium, "4:77", true},    {BrowserKind::chromium, "6:77", false}, // another browser's copy
        {BrowserKind::chromium, "9:77", false},                                           // gone
        {BrowserKind::chromium, "4:", false},     {BrowserKind::chromium, "4:-1", false},
        {BrowserKind::chromium, "77", false},     {BrowserKind::chromium, "4:7x", false},
        {BrowserKind::firefoxEsr, "4:77", false},
    };
    for (const auto &c : cases) {
        // Cleared for each case, so the count below covers this call alone.
        f.bridge.sent.clear();
        f.monitor.blankTab(c.kind, QString::fromLatin1(c.windowID), QStringLiteral("https://news.site.org/"));
        ASSERT_EQ(f.bridge.sent.size(), c.sent ? 1 : 0) << c.windowID;
        if (c.sent) {
            const QJsonObject expected{{QStringLiteral("type"), QStringLiteral("blank")},
                                       {QStringLiteral("window"), 77},
                                       {QStringLiteral("url"), QStringLiteral("https://news.site.org/")}};
            EXPECT_EQ(f.bridge.sent[0], (fakes::FakeBrowserBridge::Sent{4, expected}));
        }
    }
}

TEST(BrowserMonitor, AnExtensionGoneWhileItsBrowserRunsIsDeniedOnlyAfterTheGrace)
{
    Fixture f;
    f.bridge.connectExtension(4, kChromium, 100);
    f.bridge.drop(4);
    f.fetch();
    f.runDelays();
    ASSERT_EQ(f.got.size(), 1);
    // No time has passed since the drop, so the missing extension still counts as no answer.
    EXPECT_EQ(f.got[0], BrowserResult::noAnswer());

    // Moves the clock by exactly the grace, which pins the boundary: denied applies once the full
    // grace has passed, not only beyond it.
    f.clock.advance(BrowserMonitor::removalGraceSeconds);
    f.fetch();
    f.runDelays();
    ASSERT_EQ(f.got.size(), 2);
    EXPECT_EQ(f.got[1], BrowserResult::denied());

    // Back again: read as before.
    f.bridge.connectExtension(8, kChromium, 100);
    f.fetch();
    // The two earlier fetches used up numbers 1 and 2 although no copy was connected to be asked.
    EXPECT_EQ(f.bridge.lastListRequest(8), 3);
}

TEST(BrowserMonitor, AnAnswerForAGoneContextIsDropped)
{
    Fixture f;
    f.bridge.connectExtension(4, kChromium, 100);
    auto context = std::make_unique<QObject>();
    bool called = false;
    f.monitor.fetchTabs(BrowserKind::chromium, 10, context.get(), [&](const BrowserResult &) { called = true; });
    // The context goes before either the reply or the time-out, and both are then played, so
    // neither path may reach the callback.
    context.reset();
    f.bridge.say(4, tabs(f.bridge.lastListRequest(4), {}));
    f.runDelays();
    EXPECT_FALSE(called);
}

TEST(BrowserMonitor, PermissionCheckStartsABrowserThatDoesNotRunAndWaitsForItsExtension)
{
    Fixture f;
    f.workspace.setInstalled(kChromium, QStringLiteral("/usr/share/applications/chromium.desktop"));
    f.monitor.requestPermission(BrowserKind::chromium, &f.context, [&](const BrowserResult &r) { f.got.append(r); });
    ASSERT_EQ(f.workspace.requests(fakes::FakeWorkspace::RequestKind::open).size(), 1);
    ASSERT_EQ(f.delays.size(), 1);
    // The wait is 90 seconds, given in milliseconds.
    EXPECT_EQ(f.delays[0].first, 90'000);
    f.bridge.connectExtension(4, kChromium, 100);
    // No second call is made: the pending check sends its list request when the extension
    // connects. An empty tab list still counts as success.
    f.bridge.say(4, tabs(f.bridge.lastListRequest(4), {}));
    ASSERT_EQ(f.got.size(), 1);
    EXPECT_EQ(f.got[0], BrowserResult::withTabs({}));
}

TEST(BrowserMonitor, PermissionCheckOfARunningOrUninstalledBrowserStartsNothing)
{
    Fixture f;
    // Called before setInstalled, so this is the uninstalled case. The second call below has the
    // browser installed and running, matched by its bundleID.
    f.monitor.requestPermission(BrowserKind::chromium, &f.context, [](const BrowserResult &) {});
    platform::RunningApp app;
    app.pid = 50;
    app.bundleID = kChromium;
    f.workspace.addApp(app);
    f.workspace.setInstalled(kChromium, QStringLiteral("/usr/share/applications/chromium.desktop"));
    f.monitor.requestPermission(BrowserKind::chromium, &f.context, [](const BrowserResult &) {});
    EXPECT_TRUE(f.workspace.requests(fakes::FakeWorkspace::RequestKind::open).isEmpty());
}

TEST(BrowserMonitor, WithoutABridgeNothingAnswers)
{
    FakeClock clock{0};
    BrowserMonitor monitor(nullptr, clock);
    EXPECT_FALSE(monitor.canListen());
    QList<BrowserResult> got;
    QObject context;
    // Runs the time-out on the spot, so the answer is already there when fetchTabs returns.
    monitor.delay = [](int, QObject *, std::function<void()> then) { then(); };
    monitor.fetchTabs(BrowserKind::firefox, 10, &context, [&](const BrowserResult &r) { got.append(r); });
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0], BrowserResult::noAnswer());
}
