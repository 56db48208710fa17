#include "app/engine/browser_monitor.h"
#include "tests/fakes/fake_script_runner.h"
#include "tests/fakes/fake_workspace.h"

#include <gtest/gtest.h>

TEST(BrowserMonitor, ClassifiesScriptResults)
{
    const QList<BrowserTab> one{{QStringLiteral("5"), QStringLiteral("https://a.example/")}};
    struct Case {
        const char *what;
        platform::ScriptResult result;
        BrowserResult expected;
    } cases[] = {
        {"listing", {0, QStringLiteral("5|||https://a.example/\n"), QString(), false}, BrowserResult::withTabs(one)},
        {"no windows", {0, QString(), QString(), false}, BrowserResult::withTabs({})},
        {"refusal despite exit 0", {0, QStringLiteral("5|||x\n"), QStringLiteral("(-1743)"), false},
         BrowserResult::denied()},
        {"refusal", {1, QString(), QStringLiteral("Not authorized (-1743)"), false}, BrowserResult::denied()},
        {"script error", {1, QStringLiteral("5|||x\n"), QStringLiteral("(-1728)"), false}, BrowserResult::noAnswer()},
        {"tool missing", {-1, QString(), QStringLiteral("No such file"), false}, BrowserResult::noAnswer()},
        {"timed out", {0, QStringLiteral("5|||x\n"), QString(), true}, BrowserResult::noAnswer()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BrowserMonitor::classify(c.result), c.expected) << c.what;
}

TEST(BrowserMonitor, FetchTabsRunsTheListingAndAnswersLater)
{
    fakes::FakeScriptRunner runner;
    BrowserMonitor monitor(runner);
    QList<BrowserResult> got;
    QObject context;
    monitor.fetchTabs(BrowserKind::safari, 10, &context, [&](const BrowserResult &r) { got.append(r); });
    ASSERT_EQ(runner.runs().size(), 1);
    EXPECT_EQ(runner.runs()[0].script, BrowserScripts::listTabs(BrowserKind::safari));
    EXPECT_EQ(runner.runs()[0].timeoutSeconds, 10);
    EXPECT_TRUE(got.isEmpty());
    runner.finish(0, {0, QStringLiteral("9|||https://b.example/\n"), QString(), false});
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].tabs, (QList<BrowserTab>{{QStringLiteral("9"), QStringLiteral("https://b.example/")}}));
}

namespace {

struct PermissionFixture {
    fakes::FakeScriptRunner runner;
    fakes::FakeWorkspace workspace;
    BrowserMonitor monitor{runner, &workspace};
    QList<std::pair<int, std::function<void()>>> waits;
    QObject context;

    PermissionFixture()
    {
        monitor.delay = [this](int ms, QObject *, std::function<void()> then) { waits.append({ms, std::move(then)}); };
    }
};

} // namespace

TEST(BrowserMonitor, PermissionCheckOfARunningBrowserReadsAtOnce)
{
    PermissionFixture f;
    platform::RunningApp chrome;
    chrome.pid = 30;
    chrome.bundleID = QStringLiteral("com.google.Chrome");
    f.workspace.addApp(chrome);
    f.monitor.requestPermission(BrowserKind::chrome, &f.context, [](const BrowserResult &) {});
    EXPECT_TRUE(f.waits.isEmpty());
    EXPECT_TRUE(f.workspace.requests(fakes::FakeWorkspace::RequestKind::open).isEmpty());
    ASSERT_EQ(f.runner.runs().size(), 1);
    EXPECT_EQ(f.runner.runs()[0].timeoutSeconds, 90);
}

TEST(BrowserMonitor, PermissionCheckStartsABrowserThatDoesNotRun)
{
    PermissionFixture f;
    f.workspace.setInstalled(QStringLiteral("com.apple.Safari"), QStringLiteral("/apps/safari.desktop"));
    QList<BrowserResult> got;
    f.monitor.requestPermission(BrowserKind::safari, &f.context, [&](const BrowserResult &r) { got.append(r); });
    ASSERT_EQ(f.workspace.requests(fakes::FakeWorkspace::RequestKind::open).size(), 1);
    ASSERT_EQ(f.waits.size(), 1);
    EXPECT_EQ(f.waits[0].first, 2000);
    EXPECT_TRUE(f.runner.runs().isEmpty()); // nothing is read before the wait is over
    f.waits[0].second();
    ASSERT_EQ(f.runner.runs().size(), 1);
    EXPECT_EQ(f.runner.runs()[0].script, BrowserScripts::listTabs(BrowserKind::safari));
    EXPECT_EQ(f.runner.runs()[0].timeoutSeconds, 90);
    f.runner.finish(0, {1, QString(), QStringLiteral("(-1743)"), false});
    EXPECT_EQ(got, QList<BrowserResult>{BrowserResult::denied()});
}

TEST(BrowserMonitor, PermissionCheckOfAnUninstalledBrowserReadsAtOnce)
{
    PermissionFixture f;
    f.monitor.requestPermission(BrowserKind::chrome, &f.context, [](const BrowserResult &) {});
    EXPECT_TRUE(f.workspace.requests(fakes::FakeWorkspace::RequestKind::open).isEmpty());
    EXPECT_TRUE(f.waits.isEmpty());
    ASSERT_EQ(f.runner.runs().size(), 1);
    EXPECT_EQ(f.runner.runs()[0].timeoutSeconds, 90);
}
