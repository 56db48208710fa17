#include "app/engine/browser_monitor.h"
#include "tests/fakes/fake_script_runner.h"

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
