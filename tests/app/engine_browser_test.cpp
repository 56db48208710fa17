// Reading browser tabs during a session, through the browser extension's link, and acting on
// what comes back.

#include "core/segment.h"
#include "tests/app/engine_fixture.h"

#include <QJsonArray>

using namespace engine_test;

namespace {

const QString kChromium = QStringLiteral("chromium");
const QString kFirefox = QStringLiteral("firefox-esr");
constexpr qint32 kChromiumPid = 30;
constexpr qint32 kFirefoxPid = 31;
// The extensions' connections on the link.
constexpr int kChromiumLink = 1;
constexpr int kFirefoxLink = 2;

struct Window {
    qint64 id;
    const char *url;
    bool front = false;
};

QJsonObject tabs(const QList<Window> &windows, std::optional<qint64> request = std::nullopt)
{
    QJsonArray list;
    for (const Window &w : windows)
        list.append(QJsonObject{{QStringLiteral("id"), w.id},
                                {QStringLiteral("url"), QString::fromUtf8(w.url)},
                                {QStringLiteral("front"), w.front}});
    QJsonObject o{{QStringLiteral("type"), QStringLiteral("tabs")}, {QStringLiteral("windows"), list}};
    if (request)
        o.insert(QStringLiteral("request"), *request);
    return o;
}

class BrowserTest : public EngineTest {
protected:
    struct Pending {
        int milliseconds;
        std::function<void()> then;
    };

    void SetUp() override
    {
        workspace.addApp(makeApp(10, kEditor, QStringLiteral("Text Editor")));
        workspace.addApp(makeApp(kChromiumPid, kChromium, QStringLiteral("Chromium")));
        workspace.addApp(makeApp(kFirefoxPid, kFirefox, QStringLiteral("Firefox ESR")));
        workspace.setFrontmost(10);
        // Time-outs wait here until the test lets them run.
        engine->browsers().delay = [this](int ms, QObject *, std::function<void()> then) {
            delays.append({ms, std::move(then)});
        };
        browserBridge.connectExtension(kChromiumLink, kChromium, 9030);
        browserBridge.connectExtension(kFirefoxLink, kFirefox, 9031);
    }

    // Starts at kT0 and fires the second locked tick, which reads the browsers.
    void startAndPoll(const QStringList &allowed, const QStringList &domains = {QStringLiteral("example.com")})
    {
        startAt0(makeProfile(SessionMode::pomodoro, allowed, domains));
        tickAt(10);
    }

    QList<QJsonObject> sentTo(int connection, const QString &type) const
    {
        QList<QJsonObject> out;
        for (const auto &s : browserBridge.sent)
            if (s.connection == connection && s.message.value(QLatin1String("type")).toString() == type)
                out.append(s.message);
        return out;
    }

    // Runs the waits that have come due, as their timers would.
    void runDelays(int upToMilliseconds)
    {
        const QList<Pending> due = std::exchange(delays, {});
        for (const Pending &p : due) {
            if (p.milliseconds <= upToMilliseconds)
                p.then();
            else
                delays.append(p);
        }
    }

    void expectBlankedUnseen(qint32 frontmost, bool frontWindow)
    {
        workspace.setFrontmost(frontmost);
        startAndPoll({kEditor, kChromium});
        browserBridge.say(kChromiumLink,
                          tabs({{7, "https://news.site.org/", frontWindow}, {8, "https://example.com/", !frontWindow}},
                               browserBridge.lastListRequest(kChromiumLink)));
        EXPECT_EQ(countLog(QStringLiteral("blocked site in Chromium: news.site.org")), 1);
        EXPECT_EQ(engine->session()->attempts, 0);
        EXPECT_EQ(overlayKind(), OverlayState::Kind::none);
        const QList<QJsonObject> blanks = sentTo(kChromiumLink, QStringLiteral("blank"));
        ASSERT_EQ(blanks.size(), 1);
        EXPECT_EQ(blanks[0].value(QLatin1String("window")).toInteger(), 7);
        EXPECT_EQ(blanks[0].value(QLatin1String("url")).toString(), QStringLiteral("https://news.site.org/"));
    }

    QList<Pending> delays;
};

} // namespace

TEST_F(BrowserTest, PollsOnlyAllowedRunningBrowsersEverySecondLockedTick)
{
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor, kChromium}));
    EXPECT_TRUE(sentTo(kChromiumLink, QStringLiteral("list")).isEmpty()); // first locked tick
    tickAt(1);
    ASSERT_EQ(sentTo(kChromiumLink, QStringLiteral("list")).size(), 1);
    EXPECT_TRUE(sentTo(kFirefoxLink, QStringLiteral("list")).isEmpty());
    ASSERT_EQ(delays.size(), 1);
    EXPECT_EQ(delays[0].milliseconds, 90'000);

    // In flight: later polls skip it.
    tickAt(2);
    tickAt(3);
    EXPECT_EQ(sentTo(kChromiumLink, QStringLiteral("list")).size(), 1);

    // Answered (even with nothing): confirmed, so the next read waits at most 10 s.
    browserBridge.say(kChromiumLink, tabs({}, browserBridge.lastListRequest(kChromiumLink)));
    tickAt(4);
    tickAt(5);
    ASSERT_EQ(sentTo(kChromiumLink, QStringLiteral("list")).size(), 2);
    EXPECT_EQ(delays.last().milliseconds, 10'000);
}

TEST_F(BrowserTest, BrowserThatDoesNotRunIsNeverStartedOrRead)
{
    workspace.removeApp(kChromiumPid);
    startAndPoll({kChromium, kFirefox});
    EXPECT_TRUE(sentTo(kChromiumLink, QStringLiteral("list")).isEmpty());
    EXPECT_EQ(sentTo(kFirefoxLink, QStringLiteral("list")).size(), 1);
    EXPECT_TRUE(workspace.requests(Req::open).isEmpty());
}

TEST_F(BrowserTest, BlockedSiteInTheFrontWindowOfTheFrontBrowserIsOneAttempt)
{
    startAndPoll({kEditor, kChromium});
    workspace.setFrontmost(kChromiumPid);
    browserBridge.say(kChromiumLink, tabs({{101, "https://docs.example.com/a"},
                                           {102, "https://www.youtube.com/watch?v=1", true},
                                           {103, "about:blank"},
                                           {104, ""}},
                                          browserBridge.lastListRequest(kChromiumLink)));
    EXPECT_EQ(countLog(QStringLiteral("blocked site in Chromium: youtube.com")), 1);
    EXPECT_EQ(countLogStarting(QStringLiteral("blocked site")), 1);
    ASSERT_EQ(overlayKind(), OverlayState::Kind::warning);
    EXPECT_EQ(engine->overlay().warningInfo.target, QStringLiteral("youtube.com"));
    EXPECT_EQ(engine->session()->attempts, 1);
    const QList<QJsonObject> blanks = sentTo(kChromiumLink, QStringLiteral("blank"));
    ASSERT_EQ(blanks.size(), 1);
    EXPECT_EQ(blanks[0].value(QLatin1String("window")).toInteger(), 102);
    EXPECT_FALSE(workspace.app(kChromiumPid)->isHidden);
}

TEST_F(BrowserTest, BlockedSiteInABrowserBehindAnotherAppIsBlankedWithoutAnAttempt)
{
    expectBlankedUnseen(10, true);
}

TEST_F(BrowserTest, BlockedSiteInAWindowBehindTheFrontOneIsBlankedWithoutAnAttempt)
{
    expectBlankedUnseen(kChromiumPid, false);
}

TEST_F(BrowserTest, AChangeTheExtensionReportsIsPolicedAtOnce)
{
    startAndPoll({kEditor, kChromium});
    workspace.setFrontmost(kChromiumPid);
    clock.advance(5);
    browserBridge.say(kChromiumLink, tabs({{5, "https://blocked.org/", true}}));
    EXPECT_EQ(engine->session()->attempts, 1);
    EXPECT_EQ(sentTo(kChromiumLink, QStringLiteral("blank")).size(), 1);

    // A browser the session does not allow is hidden, not policed.
    browserBridge.say(kFirefoxLink, tabs({{6, "https://blocked.org/", true}}));
    EXPECT_TRUE(sentTo(kFirefoxLink, QStringLiteral("blank")).isEmpty());
}

TEST_F(BrowserTest, AnExtensionRemovedWhileItsBrowserRunsBlocksTheBrowser)
{
    startAndPoll({kEditor, kFirefox});
    workspace.setFrontmost(kFirefoxPid);
    browserBridge.say(kFirefoxLink, tabs({}, browserBridge.lastListRequest(kFirefoxLink)));
    browserBridge.drop(kFirefoxLink);

    // Within the grace a browser may just be quitting: no answer, nothing blocked.
    tickAt(11);
    tickAt(12);
    runDelays(10'000);
    EXPECT_EQ(countLogStarting(QStringLiteral("automation denied")), 0);
    EXPECT_FALSE(workspace.app(kFirefoxPid)->isHidden);

    tickAt(15);
    tickAt(16);
    runDelays(0);
    EXPECT_EQ(countLog(QStringLiteral("automation denied for Firefox ESR")), 1);
    EXPECT_TRUE(workspace.app(kFirefoxPid)->isHidden);
    ASSERT_EQ(overlayKind(), OverlayState::Kind::warning);
    EXPECT_EQ(engine->overlay().warningInfo.target, QStringLiteral("Firefox ESR [no control]"));
    EXPECT_TRUE(engine->session()->hiddenBundleIDs.contains(kFirefox));

    // Never read again in this session, even when an extension comes back.
    browserBridge.connectExtension(7, kFirefox, 9031);
    const qsizetype sent = browserBridge.sent.size();
    for (int s = 17; s < 25; ++s)
        tickAt(s);
    EXPECT_EQ(browserBridge.sent.size(), sent);
}

TEST_F(BrowserTest, ABrowserThatQuitWithItsExtensionIsNotBlocked)
{
    startAndPoll({kEditor, kChromium});
    browserBridge.say(kChromiumLink, tabs({}, browserBridge.lastListRequest(kChromiumLink)));
    browserBridge.drop(kChromiumLink);
    browserBridge.running.remove(9030);
    tickAt(30);
    tickAt(31);
    tickAt(32);
    runDelays(10'000);
    EXPECT_EQ(countLogStarting(QStringLiteral("automation denied")), 0);
    EXPECT_FALSE(workspace.app(kChromiumPid)->isHidden);
}

TEST_F(BrowserTest, NoAnswerChangesNothingAndIsReadAgainUnconfirmed)
{
    struct Case {
        const char *what;
        std::function<void()> happen;
    } cases[] = {
        {"silent extension", [] {}},
        {"answer to another request",
         [this] {
             browserBridge.say(kChromiumLink, tabs({{1, "https://blocked.org/"}}, 999));
         }},
        {"answer from another browser",
         [this] {
             browserBridge.say(kFirefoxLink,
                               tabs({{1, "https://blocked.org/"}}, browserBridge.lastListRequest(kChromiumLink)));
         }},
    };
    startAndPoll({kEditor, kChromium});
    int second = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.happen();
        runDelays(90'000);
        EXPECT_EQ(countLogStarting(QStringLiteral("blocked site")), 0);
        EXPECT_FALSE(workspace.app(kChromiumPid)->isHidden);
        const qsizetype before = sentTo(kChromiumLink, QStringLiteral("list")).size();
        tickAt(++second);
        tickAt(++second);
        EXPECT_EQ(sentTo(kChromiumLink, QStringLiteral("list")).size(), before + 1);
        ASSERT_FALSE(delays.isEmpty());
        EXPECT_EQ(delays.last().milliseconds, 90'000);
    }
}

TEST_F(BrowserTest, AReadWaitsForItsExtensionToConnect)
{
    browserBridge.drop(kChromiumLink);
    browserBridge.running.remove(9030);
    startAndPoll({kEditor, kChromium});
    browserBridge.connectExtension(3, kChromium, 9050);
    const qint64 request = browserBridge.lastListRequest(3);
    ASSERT_GE(request, 0);
    workspace.setFrontmost(kChromiumPid);
    clock.advance(5);
    browserBridge.say(3, tabs({{4, "https://blocked.org/", true}}, request));
    EXPECT_EQ(engine->session()->attempts, 1);
}

TEST_F(BrowserTest, ResultArrivingInAFreeBreakIsDropped)
{
    startAt0(makeProfile(SessionMode::pomodoro, {kEditor, kChromium}));
    tickAt(25 * kMin - 1);
    const qint64 request = browserBridge.lastListRequest(kChromiumLink);
    ASSERT_GE(request, 0);
    tickAt(25 * kMin);
    ASSERT_EQ(engine->status()->kind, SegmentKind::shortBreak);
    workspace.setFrontmost(kChromiumPid);
    browserBridge.say(kChromiumLink, tabs({{1, "https://blocked.org/", true}}, request));
    browserBridge.say(kChromiumLink, tabs({{1, "https://blocked.org/", true}}));
    EXPECT_EQ(countLogStarting(QStringLiteral("blocked site")), 0);
    EXPECT_TRUE(sentTo(kChromiumLink, QStringLiteral("blank")).isEmpty());
}

TEST_F(BrowserTest, ResultAfterTheControllerIsGoneIsDropped)
{
    startAndPoll({kEditor, kChromium});
    const qint64 request = browserBridge.lastListRequest(kChromiumLink);
    engine.reset();
    browserBridge.say(kChromiumLink, tabs({{1, "https://blocked.org/", true}}, request));
    EXPECT_EQ(countLogStarting(QStringLiteral("blocked site")), 0);
}

// A browser in front at the start is the one a return to work would focus; once its extension
// is gone and the browser is blocked, the return goes to the allowed application instead.
TEST_F(BrowserTest, RememberedBrowserThatLostItsExtensionIsNotFocused)
{
    workspace.setFrontmost(kFirefoxPid);
    startAndPoll({kEditor, kFirefox});
    browserBridge.say(kFirefoxLink, tabs({}, browserBridge.lastListRequest(kFirefoxLink)));
    workspace.setFrontmost(10);
    browserBridge.drop(kFirefoxLink);
    tickAt(11);
    tickAt(12);
    runDelays(10'000);
    tickAt(15);
    tickAt(16);
    runDelays(0);
    ASSERT_EQ(countLog(QStringLiteral("automation denied for Firefox ESR")), 1);
    workspace.clearRequests();
    engine->returnToWork();
    ASSERT_EQ(workspace.requests(Req::activate).size(), 1);
    EXPECT_EQ(workspace.requests(Req::activate).first().pid, 10);
}

// A second session in the same process starts as the first did: the listing still due when
// the first ended polices nothing, the polling keeps its rhythm, and quit requests of the
// first session are not carried over.
TEST_F(BrowserTest, TwoSessionsInOneProcessStartClean)
{
    startAt0(makeProfile(SessionMode::pomodoro, {kChromium}));
    tickAt(1); // second locked tick: the browser is read
    ASSERT_EQ(sentTo(kChromiumLink, QStringLiteral("list")).size(), 1);
    const qint64 firstRequest = browserBridge.lastListRequest(kChromiumLink);
    // A blocked launch that is still being asked to quit when the session ends.
    clock.set(kT0 + 10);
    workspace.simulateLaunch(makeApp(31, QStringLiteral("org.gnome.Chess"), QStringLiteral("Chess")));
    workspace.deliverNotices();
    ASSERT_EQ(requestsFor(Req::terminate, 31).size(), 1);
    engine->returnToWork();
    clock.set(kT0 + 200);
    engine->beginEmergencyExit();
    clock.set(kT0 + 300);
    engine->confirmEmergencyExit(QStringLiteral("enough for today"));
    ASSERT_FALSE(engine->isActive());
    // The answer to the read still running when the session ended blanks nothing.
    browserBridge.say(kChromiumLink, tabs({{1, "https://blocked.example/", true}}, firstRequest));
    EXPECT_EQ(countLogStarting(QStringLiteral("blocked site")), 0);
    EXPECT_TRUE(sentTo(kChromiumLink, QStringLiteral("blank")).isEmpty());

    // The new session's first tick (third locked tick) does not read, its second does.
    clock.set(kT0 + 1000);
    engine->start(makeProfile(SessionMode::pomodoro, {kChromium}), QString());
    EXPECT_EQ(sentTo(kChromiumLink, QStringLiteral("list")).size(), 1);
    tickAt(1001);
    ASSERT_EQ(sentTo(kChromiumLink, QStringLiteral("list")).size(), 2);

    // The old quit requests are not carried over: the game that stayed open is hidden like
    // any application open at a start, and asked to quit no more.
    EXPECT_TRUE(workspace.app(31)->isHidden);
    for (int second = 1002; second < 1010; ++second)
        tickAt(second);
    EXPECT_EQ(requestsFor(Req::terminate, 31).size(), 1);
    EXPECT_EQ(engine->session()->attempts, 0);
}
