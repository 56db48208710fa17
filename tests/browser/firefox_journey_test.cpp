// A session with Firefox ESR allowed, through the real extension (added as a temporary
// add-on), host and link.

#include "tests/browser/browser_journey_fixture.h"
#include "tests/browser/firefox_driver.h"

#include <QJsonArray>

using namespace browser_test;

namespace {

const QString kFirefox = QStringLiteral("firefox-esr");

// Each test starts with its own Firefox running, the extension installed and linked, and the
// browser registered as the frontmost app, so the test bodies can go straight to sessions and
// pages.
class FirefoxJourney : public JourneyTest {
protected:
    // The order matters. The host manifest must be in the browser's home before the extension is
    // installed, because Firefox reads it when the extension asks for its native host. A session
    // should begin only once the link is up, since a browser without it is hidden whole, as the
    // end of the test below shows.
    void SetUp() override
    {
        const QString home = tmp.path() + QStringLiteral("/home");
        const QString hosts = home + QStringLiteral("/") + browserKind::nativeHostFolder(BrowserKind::firefoxEsr);
        QDir().mkpath(hosts);
        QFile manifest(hosts + QStringLiteral("/") + browserLink::hostName() + QStringLiteral(".json"));
        ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
        manifest.write(browserLink::hostManifest(BrowserKind::firefoxEsr, hostProgram(), QString()));
        manifest.close();
        // The fields are filled by position: profile, home, runtime folder, log, host names,
        // preferences. The home is the one that holds the manifest, and the three names lead to
        // the local page server.
        ASSERT_TRUE(browser.start(
            {tmp.path() + QStringLiteral("/profile"),
             home,
             runtimeDir,
             tmp.path() + QStringLiteral("/firefox.log"),
             {QStringLiteral("allowed.test"), QStringLiteral("www.allowed.test"), QStringLiteral("blocked.test")},
             {}}))
            << qPrintable(browser.lastError());
        const std::optional<QJsonValue> added = browser.call(
            QStringLiteral("Addon:Install"), {{QStringLiteral("path"), extensionDir() + QStringLiteral("/firefox")},
                                              {QStringLiteral("temporary"), true}});
        ASSERT_TRUE(added) << qPrintable(browser.lastError());
        // The install command answers with the add-on's id. It has to be the one the program
        // knows, and the uninstall in the test uses it too.
        EXPECT_EQ(added->toString(), browserLink::firefoxExtensionID());
        ASSERT_TRUE(runUntil([this] { return engine->browsers().isConnected(BrowserKind::firefoxEsr); }))
            << "the extension never connected";
        // The app entry carries the browser's real process id, which pid() later uses to look it
        // up.
        workspace.addApp(makeApp(qint32(browser.pid()), kFirefox, QStringLiteral("Firefox ESR")));
        workspace.setFrontmost(qint32(browser.pid()));
    }

    void TearDown() override
    {
        // Only a failed test prints the log, and only its last 4000 bytes. If the browser never
        // wrote one, opening fails and nothing is printed.
        if (HasFailure()) {
            QFile log(tmp.path() + QStringLiteral("/firefox.log"));
            if (log.open(QIODevice::ReadOnly))
                std::cerr << log.readAll().right(4000).toStdString();
        }
    }

    // Navigation may end early when the extension blanks the page: its answer does not count.
    void go(const QString &url) { browser.call(QStringLiteral("WebDriver:Navigate"), {{QStringLiteral("url"), url}}); }
    // A failed call gives an empty string, which equals no expected address, so a surrounding
    // runUntil simply asks again.
    QString url() { return browser.call(QStringLiteral("WebDriver:GetCurrentURL")).value_or(QJsonValue()).toString(); }
    // With focus false, only the driver's commands move to the window and the one in front stays
    // in front. That is how a test steers a page in the background.
    bool switchTo(const QString &handle, bool focus)
    {
        return browser
            .call(QStringLiteral("WebDriver:SwitchToWindow"),
                  {{QStringLiteral("handle"), handle}, {QStringLiteral("focus"), focus}})
            .has_value();
    }
    // Reads through the engine's session, so a session must have been started first.
    int attempts() const { return int(engine->session()->attempts); }
    qint32 pid() const { return qint32(browser.pid()); }

    // Being a member of the derived class, the driver is destroyed before the members of
    // JourneyTest.
    FirefoxDriver browser;
};

} // namespace

// The attempt count tells the cases apart: 1 after the front page, still 1 after the background
// page, 2 after the next front page and 3 after going back in history.
TEST_F(FirefoxJourney, BlockedSitesAreBlankedAndTheRemovedExtensionBlocksTheBrowser)
{
    startAt0(makeProfile(SessionMode::pomodoro, {kFirefox}, {QStringLiteral("allowed.test")}));
    clock.advance(5);
    const QString first = browser.call(QStringLiteral("WebDriver:GetWindowHandle")).value_or(QJsonValue()).toString();
    ASSERT_FALSE(first.isEmpty());

    // A blocked site in front: blanked, and one attempt.
    go(pages.url(QStringLiteral("blocked.test"), QStringLiteral("/one")));
    // The address alone would prove little, since a window can show about:blank without having
    // been blanked. The count shows that the block happened.
    ASSERT_TRUE(runUntil([&] { return url() == QLatin1String("about:blank") && attempts() == 1; }));
    EXPECT_EQ(engine->overlay().warningInfo.target, QStringLiteral("blocked.test"));
    backToWork();

    // An allowed site in a new window, in front; the first window, behind it, goes to a
    // blocked site: blanked without an attempt, and the allowed one stays.
    go(pages.url(QStringLiteral("allowed.test"), QStringLiteral("/notes")));
    const std::optional<QJsonValue> made =
        browser.call(QStringLiteral("WebDriver:NewWindow"), {{QStringLiteral("type"), QStringLiteral("window")}});
    ASSERT_TRUE(made) << qPrintable(browser.lastError());
    // Opening a window does not make it the target of later commands, so its handle is needed for
    // the switch.
    const QString second = made->toObject().value(QLatin1String("handle")).toString();
    ASSERT_TRUE(switchTo(second, true));
    // Only allowed.test is in the profile, so this address also checks that a subdomain of an
    // allowed site passes.
    const QString allowed = pages.url(QStringLiteral("www.allowed.test"), QStringLiteral("/work"));
    go(allowed);
    ASSERT_TRUE(runUntil([&] { return url() == allowed; }));
    ASSERT_TRUE(switchTo(first, false));
    go(pages.url(QStringLiteral("blocked.test"), QStringLiteral("/two")));
    ASSERT_TRUE(runUntil([&] { return url() == QLatin1String("about:blank"); }));
    EXPECT_EQ(attempts(), 1);
    EXPECT_EQ(overlayKind(), OverlayState::Kind::none);
    ASSERT_TRUE(switchTo(second, true));
    EXPECT_EQ(url(), allowed);

    // In the front window: a blocked site, blanked; then an allowed one; then back past the
    // blank page to the blocked site, which is blanked again.
    go(pages.url(QStringLiteral("blocked.test"), QStringLiteral("/three")));
    ASSERT_TRUE(runUntil([&] { return url() == QLatin1String("about:blank") && attempts() == 2; }));
    backToWork();
    const QString later = pages.url(QStringLiteral("allowed.test"), QStringLiteral("/later"));
    go(later);
    ASSERT_TRUE(runUntil([&] { return url() == later; }));
    // The history of this window ends with /three, the blank page and /later. One step back would
    // stop at the blank page, and two steps reach /three.
    browser.call(
        QStringLiteral("WebDriver:ExecuteScript"),
        {{QStringLiteral("script"), QStringLiteral("history.go(-2)")}, {QStringLiteral("args"), QJsonArray()}});
    ASSERT_TRUE(runUntil([&] { return url() == QLatin1String("about:blank") && attempts() == 3; }));
    backToWork();
    // Up to here only pages were blanked; the browser itself must not have been hidden.
    EXPECT_FALSE(workspace.app(pid())->isHidden);

    // The extension removed: the browser is blocked whole.
    ASSERT_TRUE(
        browser.call(QStringLiteral("Addon:Uninstall"), {{QStringLiteral("id"), browserLink::firefoxExtensionID()}}))
        << qPrintable(browser.lastError());
    // Without the extension the engine can no longer see the pages, so it falls back to hiding the
    // whole app.
    ASSERT_TRUE(runUntil([&] { return workspace.app(pid())->isHidden; }));
    EXPECT_EQ(countLog(QStringLiteral("automation denied for Firefox ESR")), 1);
    EXPECT_TRUE(engine->session()->hiddenBundleIDs.contains(kFirefox));
}
