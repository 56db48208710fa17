// A session with Chromium allowed, through the real extension, host and link.

#include "tests/browser/browser_journey_fixture.h"
#include "tests/browser/chromium_driver.h"

using namespace browser_test;

namespace {

const QString kChromium = QStringLiteral("chromium");

class ChromiumJourney : public JourneyTest {
protected:
    void SetUp() override
    {
        const QString profile = tmp.path() + QStringLiteral("/profile");
        QDir().mkpath(profile + QStringLiteral("/NativeMessagingHosts"));
        const QString id = chromiumExtensionID();
        ASSERT_EQ(id.size(), 32);
        QFile manifest(profile + QStringLiteral("/NativeMessagingHosts/") + browserLink::hostName()
                       + QStringLiteral(".json"));
        ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
        manifest.write(browserLink::hostManifest(BrowserKind::chromium, hostProgram(), id));
        manifest.close();
        ASSERT_TRUE(browser.start({profile, extensionDir() + QStringLiteral("/chromium"), runtimeDir,
                                   tmp.path() + QStringLiteral("/chromium.log"), QString()}));
        ASSERT_TRUE(runUntil([this] { return engine->browsers().isConnected(BrowserKind::chromium); }))
            << "the extension never connected";
        workspace.addApp(makeApp(browser.pid(), kChromium, QStringLiteral("Chromium")));
        workspace.setFrontmost(browser.pid());
    }

    void TearDown() override
    {
        if (HasFailure()) {
            QFile log(tmp.path() + QStringLiteral("/chromium.log"));
            if (log.open(QIODevice::ReadOnly))
                std::cerr << log.readAll().right(4000).toStdString();
        }
    }

    bool navigate(const QString &session, const QString &url)
    {
        return browser.call(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), url}}, session).has_value();
    }
    bool showsBlank(const QString &target) { return browser.urlOf(target) == QLatin1String("about:blank"); }
    int attempts() const { return int(engine->session()->attempts); }
    // The tab's history, for a failure's message.
    QString history(const QString &session)
    {
        const std::optional<QJsonObject> h = browser.call(QStringLiteral("Page.getNavigationHistory"), {}, session);
        return h ? QString::fromUtf8(QJsonDocument(*h).toJson(QJsonDocument::Compact)) : QString();
    }

    ChromiumDriver browser;
};

} // namespace

TEST_F(ChromiumJourney, BlockedSitesAreBlankedAndTheRemovedExtensionBlocksTheBrowser)
{
    startAt0(makeProfile(SessionMode::pomodoro, {kChromium}, {QStringLiteral("allowed.test")}));
    clock.advance(5);
    const QList<QJsonObject> pagesNow = browser.targets(QStringLiteral("page"));
    ASSERT_EQ(pagesNow.size(), 1);
    const QString first = pagesNow[0].value(QLatin1String("targetId")).toString();
    const QString firstSession = browser.attach(first);
    ASSERT_FALSE(firstSession.isEmpty());

    // A blocked site in front: blanked, and one attempt.
    ASSERT_TRUE(navigate(firstSession, pages.url(QStringLiteral("blocked.test"), QStringLiteral("/one"))));
    ASSERT_TRUE(runUntil([&] { return showsBlank(first) && attempts() == 1; }));
    EXPECT_EQ(engine->overlay().warningInfo.target, QStringLiteral("blocked.test"));
    backToWork();

    // An allowed site in a new window, in front; the first window, now behind it, goes to a
    // blocked site: blanked without an attempt, and the allowed one stays.
    ASSERT_TRUE(navigate(firstSession, pages.url(QStringLiteral("allowed.test"), QStringLiteral("/notes"))));
    const QString allowed = pages.url(QStringLiteral("www.allowed.test"), QStringLiteral("/work"));
    const std::optional<QJsonObject> made = browser.call(
        QStringLiteral("Target.createTarget"), {{QStringLiteral("url"), allowed}, {QStringLiteral("newWindow"), true}});
    ASSERT_TRUE(made);
    const QString second = made->value(QLatin1String("targetId")).toString();
    const QString secondSession = browser.attach(second);
    ASSERT_TRUE(runUntil([&] { return browser.urlOf(second) == allowed; }));
    const int blockedBefore = countLogStarting(QStringLiteral("blocked site in Chromium"));
    ASSERT_TRUE(navigate(firstSession, pages.url(QStringLiteral("blocked.test"), QStringLiteral("/two"))));
    ASSERT_TRUE(runUntil([&] { return showsBlank(first); }));
    EXPECT_GT(countLogStarting(QStringLiteral("blocked site in Chromium")), blockedBefore);
    EXPECT_EQ(attempts(), 1);
    EXPECT_EQ(overlayKind(), OverlayState::Kind::none);
    EXPECT_EQ(browser.urlOf(second), allowed);

    // In the front window: a blocked site, blanked; then an allowed one; then back past the
    // blank page to the blocked site, which is blanked again.
    ASSERT_TRUE(navigate(secondSession, pages.url(QStringLiteral("blocked.test"), QStringLiteral("/three"))));
    ASSERT_TRUE(runUntil([&] { return showsBlank(second) && attempts() == 2; }));
    backToWork();
    const QString later = pages.url(QStringLiteral("allowed.test"), QStringLiteral("/later"));
    ASSERT_TRUE(navigate(secondSession, later));
    ASSERT_TRUE(runUntil([&] { return browser.urlOf(second) == later; }));
    // The page this runs in goes away with the navigation it starts, so the answer may be an
    // error even when it went back: what counts is the blocked page coming back, blanked.
    browser.evaluate(secondSession, QStringLiteral("history.go(-2)"));
    ASSERT_TRUE(runUntil([&] { return showsBlank(second) && attempts() == 3; })) << qPrintable(history(secondSession));
    backToWork();
    EXPECT_FALSE(workspace.app(browser.pid())->isHidden);

    // The extension removed: the browser is blocked whole.
    const QList<QJsonObject> workers = browser.targets(QStringLiteral("service_worker"));
    ASSERT_EQ(workers.size(), 1);
    const QString worker = browser.attach(workers[0].value(QLatin1String("targetId")).toString());
    browser.evaluate(worker, QStringLiteral("chrome.management.uninstallSelf()"));
    ASSERT_TRUE(runUntil([&] { return workspace.app(browser.pid())->isHidden; }));
    EXPECT_EQ(countLog(QStringLiteral("automation denied for Chromium")), 1);
    EXPECT_TRUE(engine->session()->hiddenBundleIDs.contains(kChromium));
}
