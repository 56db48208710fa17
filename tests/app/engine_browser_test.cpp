// Reading browser tabs during a session and acting on what comes back.

#include "tests/app/engine_fixture.h"

using namespace engine_test;

namespace {

constexpr double kMin = 60;
const QString kEditor = QStringLiteral("org.gnome.TextEditor");
const QString kChrome = QStringLiteral("com.google.Chrome");
const QString kSafari = QStringLiteral("com.apple.Safari");

platform::ScriptResult listing(const QString &output) { return {0, output, QString(), false}; }
platform::ScriptResult failed(const QString &error = QString(), int code = 1, bool timedOut = false)
{
    return {code, QString(), error, timedOut};
}

class BrowserTest : public EngineTest {
protected:
    void SetUp() override
    {
        workspace.addApp(makeApp(10, kEditor, QStringLiteral("Text Editor")));
        workspace.addApp(makeApp(30, kChrome, QStringLiteral("Google Chrome")));
        workspace.addApp(makeApp(31, kSafari, QStringLiteral("Safari")));
        workspace.setFrontmost(10);
    }

    // Starts at kT0 and fires the second locked tick, which reads the browsers.
    void startAndPoll(const QStringList &allowed, const QStringList &domains = {QStringLiteral("example.com")})
    {
        startAt0(makeProfile(SessionMode::pomodoro, allowed, domains));
        tickAt(10);
    }

    QStringList scriptsRun() const
    {
        QStringList out;
        for (const auto &r : scripts.runs())
            out.append(r.script);
        return out;
    }
};

} // namespace

TEST_F(BrowserTest, PollsOnlyAllowedRunningBrowsersEverySecondLockedTick)
{
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor, kChrome}));
    EXPECT_TRUE(scripts.runs().isEmpty()); // first locked tick of a fresh process
    tickAt(1);
    ASSERT_EQ(scripts.runs().size(), 1);
    EXPECT_EQ(scripts.runs()[0].script, BrowserScripts::listTabs(BrowserKind::chrome));
    EXPECT_EQ(scripts.runs()[0].timeoutSeconds, 90);

    // In flight: later polls skip it.
    tickAt(2);
    tickAt(3);
    EXPECT_EQ(scripts.runs().size(), 1);

    // Answered (even with nothing): confirmed, so the next read waits at most 10 s.
    scripts.finish(0, listing(QString()));
    tickAt(4);
    tickAt(5);
    ASSERT_EQ(scripts.runs().size(), 2);
    EXPECT_EQ(scripts.runs()[1].timeoutSeconds, 10);
}

TEST_F(BrowserTest, BrowserThatDoesNotRunIsNeverStarted)
{
    workspace.removeApp(30);
    startAndPoll({kChrome, kSafari});
    ASSERT_EQ(scripts.runs().size(), 1);
    EXPECT_EQ(scripts.runs()[0].script, BrowserScripts::listTabs(BrowserKind::safari));
    EXPECT_TRUE(workspace.requests(Req::open).isEmpty());
}

TEST_F(BrowserTest, ChromeInFlightDoesNotHoldSafariBack)
{
    startAndPoll({kChrome, kSafari});
    ASSERT_EQ(scripts.runs().size(), 2);
    scripts.finish(1, listing(QString()));
    tickAt(11);
    tickAt(12);
    ASSERT_EQ(scripts.runs().size(), 3);
    EXPECT_EQ(scripts.runs()[2].script, BrowserScripts::listTabs(BrowserKind::safari));
    EXPECT_EQ(scripts.runs()[2].timeoutSeconds, 10);
}

TEST_F(BrowserTest, BlockedSiteInTheFrontmostBrowserIsAnAttempt)
{
    startAndPoll({kEditor, kChrome});
    workspace.setFrontmost(30);
    scripts.finish(0, listing(QStringLiteral("101|||https://docs.example.com/a\n"
                                             "102|||https://www.youtube.com/watch?v=1\n"
                                             "103|||about:blank\n"
                                             "104|||\n")));
    EXPECT_EQ(countLog(QStringLiteral("blocked site in Chrome: youtube.com")), 1);
    EXPECT_EQ(countLogStarting(QStringLiteral("blocked site")), 1);
    ASSERT_EQ(overlayKind(), OverlayState::Kind::warning);
    EXPECT_EQ(engine->overlay().warningInfo.target, QStringLiteral("youtube.com"));
    EXPECT_EQ(engine->session()->attempts, 1);
    ASSERT_EQ(scripts.runs().size(), 2);
    EXPECT_EQ(scripts.runs()[1].script, BrowserScripts::blankTab(BrowserKind::chrome, QStringLiteral("102")));
    EXPECT_EQ(scripts.runs()[1].timeoutSeconds, 5);
    EXPECT_FALSE(workspace.app(30)->isHidden);
}

TEST_F(BrowserTest, BlockedSiteBehindAnotherAppIsBlankedWithoutAnAttempt)
{
    startAndPoll({kEditor, kChrome});
    scripts.finish(0, listing(QStringLiteral("7|||https://news.site.org/\n")));
    EXPECT_EQ(countLog(QStringLiteral("blocked site in Chrome: news.site.org")), 1);
    EXPECT_EQ(engine->session()->attempts, 0);
    EXPECT_EQ(overlayKind(), OverlayState::Kind::none);
    EXPECT_EQ(scriptsRun().last(), BrowserScripts::blankTab(BrowserKind::chrome, QStringLiteral("7")));
}

TEST_F(BrowserTest, RefusedPermissionBlocksTheBrowserForTheSession)
{
    startAndPoll({kEditor, kSafari});
    workspace.setFrontmost(31);
    clock.advance(1);
    scripts.finish(0, failed(QStringLiteral("execution error: Not authorized to send Apple events (-1743)")));
    EXPECT_EQ(logLines().contains(QStringLiteral("automation denied for Safari")), true);
    EXPECT_TRUE(workspace.app(31)->isHidden);
    ASSERT_EQ(overlayKind(), OverlayState::Kind::warning);
    EXPECT_EQ(engine->overlay().warningInfo.target, QStringLiteral("Safari [no control]"));
    EXPECT_TRUE(engine->session()->hiddenBundleIDs.contains(kSafari));

    // Never read again in this session.
    const qsizetype runs = scripts.runs().size();
    for (int s = 12; s < 20; ++s)
        tickAt(s);
    EXPECT_EQ(scripts.runs().size(), runs);
}

TEST_F(BrowserTest, RefusalWinsOverASuccessfulExit)
{
    startAndPoll({kEditor, kChrome});
    scripts.finish(0, {0, QStringLiteral("1|||https://x.example.com/\n"), QStringLiteral("(-1743)"), false});
    EXPECT_EQ(countLog(QStringLiteral("automation denied for Chrome")), 1);
    EXPECT_EQ(countLogStarting(QStringLiteral("blocked site")), 0);
}

TEST_F(BrowserTest, NoAnswerChangesNothing)
{
    startAndPoll({kEditor, kChrome});
    struct Case {
        const char *what;
        platform::ScriptResult result;
    } cases[] = {
        {"tool missing", failed(QStringLiteral("No such file or directory"), -1)},
        {"script error", failed(QStringLiteral("execution error (-1728)"))},
        {"timed out", failed(QString(), 15, true)},
        {"timed out with output", {0, QStringLiteral("1|||https://blocked.org/\n"), QString(), true}},
    };
    int index = 0;
    int second = 10;
    for (const Case &c : cases) {
        scripts.finish(index, c.result);
        EXPECT_EQ(countLogStarting(QStringLiteral("blocked site")), 0) << c.what;
        EXPECT_EQ(countLogStarting(QStringLiteral("automation denied")), 0) << c.what;
        EXPECT_FALSE(workspace.app(30)->isHidden) << c.what;
        // Read again at the next poll, still unconfirmed.
        tickAt(++second);
        tickAt(++second);
        ++index;
        ASSERT_EQ(scripts.runs().size(), index + 1) << c.what;
        EXPECT_EQ(scripts.runs()[index].timeoutSeconds, 90) << c.what;
    }
}

TEST_F(BrowserTest, ResultArrivingInAFreeBreakIsDropped)
{
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor, kChrome}));
    tickAt(25 * kMin - 1);
    ASSERT_EQ(scripts.runs().size(), 1);
    tickAt(25 * kMin);
    ASSERT_EQ(engine->status()->kind, SegmentKind::shortBreak);
    scripts.finish(0, failed(QStringLiteral("(-1743)")));
    EXPECT_EQ(countLogStarting(QStringLiteral("automation denied")), 0);
    EXPECT_FALSE(workspace.app(30)->isHidden);

    // The next locked segment reads it again from the start.
    tickAt(30 * kMin);
    engine->returnToWork();
    tickAt(30 * kMin + 1);
    tickAt(30 * kMin + 2);
    ASSERT_EQ(scripts.runs().size(), 2);
    EXPECT_EQ(scripts.runs()[1].timeoutSeconds, 90);
}

TEST_F(BrowserTest, ResultAfterTheControllerIsGoneIsDropped)
{
    startAndPoll({kEditor, kChrome});
    engine.reset();
    EXPECT_TRUE(scripts.finish(0, listing(QStringLiteral("1|||https://blocked.org/\n"))));
    EXPECT_EQ(countLogStarting(QStringLiteral("blocked site")), 0);
}
